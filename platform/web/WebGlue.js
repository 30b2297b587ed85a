// What the browser backend needs of the page that emscripten's html5 API does not give: a wait that
// the next animation frame or any input ends, pointer events (mouse, touch and pen alike), the
// changed rectangles put on the canvas, and the ended picture. Linked with --js-library; the C side
// is platform/web/WebGlue.h.
mergeInto(LibraryManager.library, {
  $QV: {
    canvas: null,
    wake: null,        // ends the wait under way, if any
    image: null,       // the canvas's pixels as an ImageData over wasm memory
    imageKey: null,    // what `image` was made for: memory buffer, address, size
    pointer: null,     // the listeners, to be removed at the end
    // Runs fn once the compiled code has returned: a wait may only end with none of it on the stack.
    later: function(fn) { Promise.resolve().then(fn); },
  },

  qv_glue_wait__deps: ['$QV'],
  qv_glue_wait: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var timer = 0;
      var done = false;
      var finish = function() {
        if (done) return;
        done = true;
        clearTimeout(timer);
        QV.wake = null;
        wakeUp();
      };
      timer = setTimeout(finish, ms);
      QV.wake = function() { QV.later(finish); };
    });
  },

  qv_glue_wake__deps: ['$QV'],
  qv_glue_wake: function() {
    if (QV.wake) QV.wake();
  },

  qv_glue_viewport__deps: ['$QV'],
  qv_glue_viewport: function(width, height) {
    // The viewport in CSS pixels times the device's pixels to one: the canvas at the device's pixels.
    var ratio = window.devicePixelRatio || 1;
    HEAP32[width >> 2] = Math.max(1, Math.round(window.innerWidth * ratio));
    HEAP32[height >> 2] = Math.max(1, Math.round(window.innerHeight * ratio));
  },

  qv_glue_bind__deps: ['$QV'],
  qv_glue_bind: function(selector) {
    QV.canvas = document.querySelector(UTF8ToString(selector));
    return QV.canvas ? 1 : 0;
  },

  // Pointer events, which the html5 API of this emscripten lacks: a touch screen's and a pen's
  // moves reach a page only through them. cb(x, y, buttons, modifiers, userData) with x and y in
  // the canvas's pixels, buttons as PointerEvent.buttons (1 left, 2 right, 4 middle), modifiers
  // 1 shift, 2 alt, 4 ctrl.
  qv_glue_listen_pointer__deps: ['$QV'],
  qv_glue_listen_pointer: function(cb, userData) {
    var canvas = QV.canvas;
    var report = function(e, buttons) {
      var rect = canvas.getBoundingClientRect();
      var x = rect.width > 0 ? Math.floor((e.clientX - rect.left) * canvas.width / rect.width) : 0;
      var y = rect.height > 0 ? Math.floor((e.clientY - rect.top) * canvas.height / rect.height) : 0;
      var modifiers = (e.shiftKey ? 1 : 0) | (e.altKey ? 2 : 0) | (e.ctrlKey ? 4 : 0);
      {{{ makeDynCall('viiiii', 'cb') }}}(x, y, buttons, modifiers, userData);
    };
    // A finger is only a pointer while it touches: a tap puts the pointer where it lifts (no button
    // held), a drag holds the left button as a mouse drag does. A mouse and a pen that hovers report
    // every move, as on the desktop.
    var dragged = false;
    var move = function(e) {
      if (!e.isPrimary) return;
      if (e.pointerType === 'touch') {
        if (!(e.buttons & 1)) return;
        dragged = true;
      }
      report(e, e.buttons);
    };
    var down = function(e) {
      if (!e.isPrimary) return;
      dragged = false;
      // Moves outside the canvas still reach it while a button is held, as SDL captures the mouse.
      if (canvas.setPointerCapture) canvas.setPointerCapture(e.pointerId);
    };
    var up = function(e) {
      if (!e.isPrimary) return;
      if (e.pointerType === 'touch' && !dragged) report(e, 0);
    };
    QV.pointer = {pointermove: move, pointerdown: down, pointerup: up};
    for (var name in QV.pointer) canvas.addEventListener(name, QV.pointer[name]);
  },

  // Puts the rectangles (x, y, w, h ints at rects) of the RGBA pixels at address `pixels`, a
  // width x height picture, on the canvas.
  qv_glue_put__deps: ['$QV'],
  qv_glue_put: function(pixels, width, height, rects, count) {
    var canvas = QV.canvas;
    var context = canvas.getContext('2d', {alpha: false});
    // An ImageData over the wasm memory is made once a size and again when the memory grew (its old
    // buffer is then detached), so that nothing is copied but what putImageData copies.
    if (!QV.image || QV.imageKey.buffer !== HEAPU8.buffer || QV.imageKey.pixels !== pixels ||
        QV.image.width !== width || QV.image.height !== height) {
      QV.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
      QV.imageKey = {buffer: HEAPU8.buffer, pixels: pixels};
    }
    for (var i = 0; i < count; ++i) {
      var r = (rects >> 2) + 4 * i;
      context.putImageData(QV.image, 0, 0, HEAP32[r], HEAP32[r + 1], HEAP32[r + 2], HEAP32[r + 3]);
    }
  },

  // The program has ended: a page cannot close itself, so the last picture stays, dimmed, with one
  // line in the middle saying so, and nothing listens any more.
  qv_glue_end__deps: ['$QV'],
  qv_glue_end: function(line) {
    var canvas = QV.canvas;
    if (QV.pointer) {
      for (var name in QV.pointer) canvas.removeEventListener(name, QV.pointer[name]);
      QV.pointer = null;
    }
    QV.image = null;
    var context = canvas.getContext('2d', {alpha: false});
    context.fillStyle = 'rgba(0, 0, 0, 0.6)';
    context.fillRect(0, 0, canvas.width, canvas.height);
    var ratio = window.devicePixelRatio || 1;
    context.font = Math.round(18 * ratio) + 'px sans-serif';
    context.fillStyle = '#ffffff';
    context.textAlign = 'center';
    context.textBaseline = 'middle';
    context.fillText(UTF8ToString(line), canvas.width / 2, canvas.height / 2);
    canvas.setAttribute('aria-label', UTF8ToString(line));
    canvas.classList.add('ended');
    document.title = document.title + ' (ended)';
    // The page takes down what it offered for steering the animation.
    window.dispatchEvent(new Event('quorvelantisended'));
  },

  // A failure the user must see: the page's message line.
  qv_glue_message: function(text) {
    var line = document.getElementById('message');
    if (!line) return;
    line.textContent = UTF8ToString(text);
    line.hidden = false;
  },
});
