// The page around the game: loading, the click that starts game and sound
// together, the picture's size, fullscreen, and the end of the game.
//
// body[data-state] is loading, ready (waiting for the click), running, ended
// or failed; body[data-frames] counts the frames presented so far. Tests and
// this script read them.
'use strict';

(function () {
  const body = document.body;
  const canvas = document.getElementById('canvas');
  const progress = document.getElementById('progress');
  const context = canvas.getContext('2d', { alpha: false });

  // The folder of the in-memory file system that holds the packs and the
  // music marker: the game's program directory and its start directory.
  const gameFolder = '/zorvex';

  function setState(state) {
    body.dataset.state = state;
  }

  // Whole-number scales keep every game pixel the same size; they are used
  // when they keep at least three quarters of the largest fitting size, and
  // sizes are counted in device pixels so that the rule holds on any display.
  function fitPicture() {
    const ratio = window.devicePixelRatio || 1;
    const width = window.innerWidth * ratio;
    const height = window.innerHeight * ratio;
    let scale = Math.min(width / canvas.width, height / canvas.height);
    if (scale >= 1 && Math.floor(scale) >= 0.75 * scale) scale = Math.floor(scale);
    canvas.style.width = (canvas.width * scale) / ratio + 'px';
    canvas.style.height = (canvas.height * scale) / ratio + 'px';
  }
  window.addEventListener('resize', fitPicture);
  document.addEventListener('fullscreenchange', fitPicture);
  fitPicture();

  // The game's keys must not scroll the page or press a focused button.
  const gameKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space']);
  function holdKey(event) {
    if (body.dataset.state === 'running' && gameKeys.has(event.code)) event.preventDefault();
  }
  window.addEventListener('keydown', holdKey);
  window.addEventListener('keyup', holdKey);

  const fullscreenButton = document.getElementById('fullscreen');
  fullscreenButton.addEventListener('click', function () {
    fullscreenButton.blur();
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  });

  // A hidden page gets no animation frames, so the game waits; the sound
  // waits with it.
  document.addEventListener('visibilitychange', function () {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context || body.dataset.state !== 'running') return;
    if (document.hidden) {
      context.suspend();
    } else {
      context.resume();
    }
  });

  function fail(reason) {
    document.getElementById('reason').textContent = reason;
    setState('failed');
  }

  const Module = {
    canvas: canvas,

    setStatus: function (text) {
      // "Downloading data... (loaded/total)" while the packs arrive.
      const match = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
      if (match) {
        progress.max = Number(match[2]);
        progress.value = Number(match[1]);
      }
    },

    onRuntimeInitialized: function () {
      const FS = Module.FS;
      // The game finds its program directory through this link, as on Linux.
      FS.symlink(gameFolder + '/zorvex', '/proc/self/exe');
      FS.chdir(gameFolder);
      setState('ready');
    },

    // Drawn by the web device at every presented frame.
    zorvexShowFrame: function (rgba, width, height, frames) {
      const pixels = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
      context.putImageData(new ImageData(pixels, width, height), 0, 0);
      body.dataset.frames = String(frames);
    },

    onExit: function () {
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      setState('ended');
    },

    onAbort: function (what) {
      fail(String(what));
    },

    print: function (text) {
      console.log(text);
    },
    printErr: function (text) {
      console.warn(text);
    },
  };
  window.Module = Module;

  // The click is the user gesture that lets the browser play sound: the game,
  // which opens its audio output at start-up, starts inside it.
  const playButton = document.getElementById('play');
  playButton.addEventListener('click', function () {
    if (body.dataset.state !== 'ready') return;
    playButton.blur();
    setState('running');
    canvas.focus();
    Module.callMain([]);
  });

  // Everything is started afresh: nothing of the last visit is kept.
  document.getElementById('again').addEventListener('click', function () {
    window.location.reload();
  });

  window.addEventListener('error', function (event) {
    if (body.dataset.state === 'loading') fail(event.message);
  });
})();
