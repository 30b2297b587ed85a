// Starts the animation where the browser can run it, and offers full screen.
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

  // Full screen through the browser's own control; shown where the browser has one. It fades while
  // the pointer rests, so as not to cover the picture.
  var button = document.getElementById('fullscreen');
  var root = document.documentElement;
  if (!root.requestFullscreen || !document.fullscreenEnabled) return;
  var resting = 0;
  var wake = function () {
    button.classList.remove('resting');
    clearTimeout(resting);
    resting = setTimeout(function () { button.classList.add('resting'); }, 3000);
  };
  var place = function () {
    button.hidden = !!document.fullscreenElement;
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
  place();
})();
