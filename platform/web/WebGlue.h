// The page's side of the browser backend, written in JavaScript (WebGlue.js): what emscripten's
// html5 API does not give.
#pragma once

extern "C" {
// Finds the canvas by a CSS selector; 0 when the page has none.
int qv_glue_bind(const char* selector);
// 1 when the page's address asks for the screen saver (index.html?saver), 0 otherwise.
int qv_glue_saver(void);
// Waits until qv_glue_wake is called (by a frame or input) or ms milliseconds have passed, while the
// page runs: the program's loop goes on from here afterwards.
void qv_glue_wait(int ms);
void qv_glue_wake();
// The viewport's size in the device's pixels.
void qv_glue_viewport(int* width, int* height);
// Pointer moves of the mouse, a pen or a finger on the canvas: cb(x, y, buttons, modifiers, data).
void qv_glue_listen_pointer(void (*cb)(int x, int y, int buttons, int modifiers, void* data), void* data);
// Puts rectangles {x, y, w, h} of a width x height RGBA picture on the canvas.
void qv_glue_put(const void* pixels, int width, int height, const int* rects, int count);
// Dims the canvas and writes `line` across it; stops listening.
void qv_glue_end(const char* line);
// Shows a one-line message in the page.
void qv_glue_message(const char* text);
}
