// Starts the animation where the browser can run it, offers full screen and a hint of the controls,
// and has the page's files kept for offline use.
(function () {
  'use strict';
  var message = document.getElementById('message');
  var say = function (text) {
    message.textContent = text;
    message.hidden = false;
  };

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    say('Quorvelantis needs WebAssembly, which this browser does not have or has turned off.');
    return;
  }

  window.Module = {
    print: function (text) { console.log(text); },
    printErr: function (text) { console.error(text); },
    onAbort: function (what) { say('The animation stopped: ' + what); },
  };
  var program = document.createElement('script');
  program.src = 'quorvelantis.js';
  program.onerror = function () { say('The animation could not be loaded: quorvelantis.js is missing.'); };
  document.body.appendChild(program);

  // Installable as an app, and opened again offline from its files kept by a worker. Only a page
  // from a server can be either: opened from disk it runs as it is (a browser refuses to read a
  // manifest from disk, and offers no worker there).
  if (/^https?:$/.test(location.protocol)) {
    var manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.appendChild(manifest);
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('The page cannot be kept for offline use: ' + e.message);
      });
    }
  }

  // The hint of the controls, and full screen through the browser's own control where the browser
  // has one. Both show at the start and when the pointer moves, and fade while it rests, so as not
  // to cover the picture; once the animation has ended, neither is offered.
  var hint = document.getElementById('hint');
  var button = document.getElementById('fullscreen');
  var root = document.documentElement;
  var canFullscreen = !!(root.requestFullscreen && document.fullscreenEnabled);
  var offered = canFullscreen ? [hint, button] : [hint];
  var resting = 0;
  var wake = function () {
    offered.forEach(function (e) { e.classList.remove('resting'); });
    clearTimeout(resting);
    resting = setTimeout(function () {
      offered.forEach(function (e) { e.classList.add('resting'); });
    }, 3000);
  };
  var place = function () {
    hint.hidden = false;
    button.hidden = !canFullscreen || !!document.fullscreenElement;
    wake();
  };
  button.addEventListener('click', function () {
    var asked = root.requestFullscreen();
    // Older browsers answer with nothing rather than a promise.
    if (asked && asked.catch) asked.catch(function (e) { console.warn('Full screen refused: ' + e.message); });
    // The keys are the program's again.
    button.blur();
  });
  document.addEventListener('fullscreenchange', place);
  document.addEventListener('pointermove', wake, {passive: true});
  // The program says when it has ended (Esc): there is nothing left to steer or to show larger.
  window.addEventListener('quorvelantisended', function () {
    clearTimeout(resting);
    document.removeEventListener('fullscreenchange', place);
    document.removeEventListener('pointermove', wake);
    hint.hidden = true;
    button.hidden = true;
  });
  place();
})();
