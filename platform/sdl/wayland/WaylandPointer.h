// The pointer on Wayland at the compositor's full precision, in our buffer's pixels: a wl_pointer of
// our own on the seat. SDL hands positions on in whole logical units, a pixel and a half apart at
// scale 1.5, where the compositor sends 1/256 of a unit.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/sdl/wayland/WaylandClient.h"

struct wl_pointer;
struct wl_surface;

class TWaylandPointer {
public:
    enum Button : unsigned { kLeft = 1, kRight = 2, kMiddle = 4 };
    // `moved` is called, while our queue is dispatched, each time the pointer enters `window` or
    // moves over it (or, with a button held, beyond it).
    TWaylandPointer(TWaylandClient& client, wl_surface* window, std::function<void()> moved);
    ~TWaylandPointer();
    TWaylandPointer(const TWaylandPointer&) = delete;
    TWaylandPointer& operator=(const TWaylandPointer&) = delete;

    // The window's size now, by which positions turn into pixels.
    void Fit(const TWaylandSize& size) { size_ = size; }
    // Whether the pointer is over the window (it has entered and not left).
    bool Over() const { return over_; }
    int X() const;
    int Y() const;
    // The buttons held, as Button bits.
    unsigned Buttons() const { return buttons_; }

private:
    void Attach(std::uint32_t capabilities);
    static void Enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, std::int32_t x, std::int32_t y);
    static void Leave(void* data, wl_pointer*, std::uint32_t, wl_surface*);
    static void Motion(void* data, wl_pointer*, std::uint32_t, std::int32_t x, std::int32_t y);
    static void Press(void* data, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t button, std::uint32_t state);
    static void Axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::int32_t) {}

    TWaylandClient& client_;
    wl_surface* window_;
    std::function<void()> moved_;
    wl_pointer* pointer_ = nullptr;
    TWaylandSize size_;
    bool over_ = false;
    std::int32_t x_ = 0, y_ = 0; // surface coordinates in 1/256 units
    unsigned buttons_ = 0;
};
