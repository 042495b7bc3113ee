// The page around the game: downloading and checking its files, the click
// that starts game and sound together, the picture (WebGL, or a 2D canvas
// where there is none) at the size of the screen, touch controls, fullscreen,
// failures and the end of the game.
//
// body[data-state] is loading, ready (waiting for the click), running, ended
// or failed; body[data-frames] counts the frames presented so far;
// body[data-touch] says whether the touch controls are in use;
// body[data-renderer] is webgl or 2d. Tests and this script read them.
'use strict';

(function () {
  const body = document.body;
  const screen = document.getElementById('screen');
  const progress = document.getElementById('progress');
  const width = 800;
  const height = 600;

  // The folder of the in-memory file system that holds the packs and the
  // music marker: the game's program directory and its start directory.
  const gameFolder = '/zorvex';
  // A download that delivers nothing for this long has failed.
  const stallMs = 15000;
  // Room kept free for the touch controls: beside the picture in landscape,
  // below it in portrait (CSS px; page.css places the controls in it).
  const touchSideRoom = 176;
  const touchBottomRoom = 196;

  function setState(state) {
    body.dataset.state = state;
  }

  function fail(reason) {
    if (body.dataset.state === 'failed') return;
    document.getElementById('reason').textContent = reason;
    setState('failed');
    placePicture();
  }

  // ---- The picture ---------------------------------------------------------

  // How the 2D canvas scales the picture to a drawing width of w device
  // pixels, as the desktop does: 'exact' at a whole scale (plain copy, game
  // pixels as squares); below full size a smooth reduction ('smooth');
  // otherwise 'sharp': as if enlarged to the next whole multiple without
  // smoothing and reduced by area, so that every game pixel covers the same
  // area.
  function scalingFor(w) {
    if (w % width === 0) return 'exact';
    if (w < width) return 'smooth';
    return 'sharp';
  }

  // The 5-6-5 pixels go to the graphics card unchanged: it expands them. At
  // full size and above, every screen pixel takes the game pixels it covers
  // in proportion to the area it covers of each (the limit of enlarging by a
  // whole multiple and reducing smoothly): exact at a whole scale, and every
  // game pixel gives the same light at any scale. One linear sample does it,
  // taken where the weights of its two neighbours are those areas.
  function createWebGlPresenter(canvas) {
    const gl = canvas.getContext('webgl', {
      alpha: false,
      antialias: false,
      depth: false,
      stencil: false,
      preserveDrawingBuffer: false,
    });
    if (!gl) return null;
    const compile = function (type, text) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, text);
      gl.compileShader(shader);
      return shader;
    };
    const program = gl.createProgram();
    // The game's first row is uploaded first (texture row 0) and drawn at the
    // top.
    gl.attachShader(program, compile(gl.VERTEX_SHADER,
      'attribute vec2 corner; varying vec2 at;' +
      'void main() { at = vec2(corner.x, -corner.y) * 0.5 + 0.5;' +
      ' gl_Position = vec4(corner, 0.0, 1.0); }'));
    // scale: screen pixels per game pixel, 0 below full size (plain linear).
    gl.attachShader(program, compile(gl.FRAGMENT_SHADER,
      'precision highp float; uniform sampler2D picture; uniform vec2 size;' +
      'uniform float scale; varying vec2 at;' +
      'void main() { vec2 texel = at * size;' +
      ' if (scale >= 1.0) { vec2 high = texel + 0.5 / scale; vec2 edge = floor(high);' +
      '  texel = edge - 0.5 + clamp((high - edge) * scale, 0.0, 1.0); }' +
      ' gl_FragColor = texture2D(picture, texel / size); }'));
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return null;
    gl.useProgram(program);
    gl.uniform2f(gl.getUniformLocation(program, 'size'), width, height);
    const scaleAt = gl.getUniformLocation(program, 'scale');
    gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    const corner = gl.getAttribLocation(program, 'corner');
    gl.enableVertexAttribArray(corner);
    gl.vertexAttribPointer(corner, 2, gl.FLOAT, false, 0, 0);

    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGB, width, height, 0, gl.RGB, gl.UNSIGNED_SHORT_5_6_5, null);

    // The viewport and the scale change only with the canvas's size.
    let viewWidth = 0;
    let viewHeight = 0;
    return {
      name: 'webgl',
      show: function (pixels) {
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, width, height, gl.RGB, gl.UNSIGNED_SHORT_5_6_5,
          pixels);
        if (viewWidth !== canvas.width || viewHeight !== canvas.height) {
          viewWidth = canvas.width;
          viewHeight = canvas.height;
          gl.viewport(0, 0, viewWidth, viewHeight);
          gl.uniform1f(scaleAt, viewWidth >= width ? viewWidth / width : 0);
        }
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
      },
    };
  }

  // Without WebGL. Larger than the picture and not a whole multiple, the
  // game's own sharp scaler (zorvexSharpScale, the desktop's CPU scaler) makes
  // every pixel of the canvas, with the same area weights as WebGL, and they
  // are put as they are. Otherwise the pixels are expanded here through a
  // table and drawn by the 2D canvas: a plain copy at a whole scale, a smooth
  // reduction below full size.
  function create2dPresenter(canvas) {
    const context = canvas.getContext('2d', { alpha: false });
    const source = document.createElement('canvas');
    source.width = width;
    source.height = height;
    const sourceContext = source.getContext('2d', { alpha: false });
    const image = sourceContext.createImageData(width, height);
    const words = new Uint32Array(image.data.buffer);
    // 5-6-5 to 8-8-8 by repeating each channel's top bits (white stays
    // white), as little-endian RGBA words.
    const table = new Uint32Array(65536);
    for (let p = 0; p < 65536; ++p) {
      const red = p >> 11;
      const green = (p >> 5) & 0x3f;
      const blue = p & 0x1f;
      table[p] = (0xff000000 | (((blue << 3) | (blue >> 2)) << 16) |
        (((green << 2) | (green >> 4)) << 8) | ((red << 3) | (red >> 2))) >>> 0;
    }
    // The scaler's picture in the game's memory, seen as ImageData without a
    // copy; made again when the buffer moves or the memory grows.
    let scaled = null;
    function putSharpScaled(pixels) {
      const w = canvas.width;
      const h = canvas.height;
      const at = Module._zorvexSharpScale(pixels.byteOffset, w, h);
      const memory = Module.HEAPU8.buffer;
      if (!scaled || scaled.data.buffer !== memory || scaled.data.byteOffset !== at ||
          scaled.width !== w || scaled.height !== h) {
        scaled = new ImageData(new Uint8ClampedArray(memory, at, w * h * 4), w, h);
      }
      context.putImageData(scaled, 0, 0);
    }
    return {
      name: '2d',
      show: function (pixels) {
        let scaling = scalingFor(canvas.width);
        if (scaling === 'sharp') {
          // Once the game has ended its scaler is gone with it: the last
          // picture, drawn again at a new size, is then reduced smoothly.
          if (!Module.zorvexEnded) {
            putSharpScaled(pixels);
            return;
          }
          scaling = 'smooth';
        }
        for (let i = 0; i < pixels.length; ++i) words[i] = table[pixels[i]];
        sourceContext.putImageData(image, 0, 0);
        context.imageSmoothingEnabled = scaling === 'smooth';
        context.imageSmoothingQuality = 'high';
        context.drawImage(source, 0, 0, canvas.width, canvas.height);
      },
    };
  }

  // WebGL drawn by the CPU (SwiftShader, llvmpipe) is far slower than the 2D
  // canvas at large sizes, as on the desktop: the 2D canvas is used instead.
  function isSoftwareWebGl() {
    const probe = document.createElement('canvas').getContext('webgl');
    if (!probe) return false;
    const info = probe.getExtension('WEBGL_debug_renderer_info');
    const name = String(probe.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : probe.RENDERER));
    const lose = probe.getExtension('WEBGL_lose_context');
    if (lose) lose.loseContext();
    return /SwiftShader|llvmpipe|softpipe|Software/i.test(name);
  }

  // ?renderer=webgl or ?renderer=2d chooses the way regardless.
  const wanted = new URLSearchParams(window.location.search).get('renderer');
  const useWebGl = wanted === 'webgl' || (wanted !== '2d' && !isSoftwareWebGl());
  const presenter = (useWebGl && createWebGlPresenter(screen)) || create2dPresenter(screen);
  body.dataset.renderer = presenter.name;

  // ---- Fitting the screen ----------------------------------------------------

  function safeAreaInsets() {
    const style = window.getComputedStyle(document.getElementById('safe-area'));
    return {
      top: parseFloat(style.paddingTop) || 0,
      right: parseFloat(style.paddingRight) || 0,
      bottom: parseFloat(style.paddingBottom) || 0,
      left: parseFloat(style.paddingLeft) || 0,
    };
  }

  // The picture at the largest size that fits the visual viewport (less the
  // safe-area insets and the touch controls' room), its drawing buffer in
  // whole device pixels and its corner on a device pixel, so that the
  // browser shows the buffer without scaling it again.
  function placePicture() {
    const view = window.visualViewport;
    const insets = safeAreaInsets();
    const area = {
      x: (view ? view.offsetLeft : 0) + insets.left,
      y: (view ? view.offsetTop : 0) + insets.top,
      w: (view ? view.width : document.documentElement.clientWidth) - insets.left - insets.right,
      h: (view ? view.height : document.documentElement.clientHeight) - insets.top - insets.bottom,
    };
    if (body.dataset.touch === 'on' && body.dataset.state === 'running') {
      if (area.w > area.h) {
        area.x += touchSideRoom;
        area.w -= 2 * touchSideRoom;
      } else {
        area.h -= touchBottomRoom;
      }
    }
    const ratio = window.devicePixelRatio || 1;
    let w = Math.floor(Math.min(area.w * ratio, (area.h * ratio * width) / height));
    w = Math.max(4, w - (w % 4));
    const h = (w * height) / width;
    const left = Math.round((area.x + (area.w - w / ratio) / 2) * ratio) / ratio;
    const top = Math.round((area.y + Math.max(0, area.h - h / ratio) / 2) * ratio) / ratio;
    screen.style.left = left + 'px';
    screen.style.top = top + 'px';
    screen.style.width = w / ratio + 'px';
    screen.style.height = h / ratio + 'px';
    if (screen.width !== w || screen.height !== h) {
      screen.width = w;
      screen.height = h;
      if (lastPixels && lastPixels.length) presenter.show(lastPixels);
    }
  }
  let lastPixels = null;
  window.addEventListener('resize', placePicture);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', placePicture);
  document.addEventListener('fullscreenchange', placePicture);

  // ---- Keys and touch controls -----------------------------------------------

  // The game's keys must not scroll the page or press a focused button.
  const gameKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'Space']);
  function holdKey(event) {
    if (body.dataset.state === 'running' && gameKeys.has(event.code)) event.preventDefault();
  }
  window.addEventListener('keydown', holdKey);
  window.addEventListener('keyup', holdKey);
  document.addEventListener('contextmenu', function (event) {
    event.preventDefault();
  });

  // Shown on a touch, or from the start where the main pointer is a finger;
  // a key or the mouse hides them again.
  function useTouch(on) {
    const value = on ? 'on' : 'off';
    if (body.dataset.touch === value) return;
    body.dataset.touch = value;
    if (!on) releaseTouches();
    placePicture();
  }
  window.addEventListener('keydown', function () {
    useTouch(false);
  });
  window.addEventListener('pointerdown', function (event) {
    useTouch(event.pointerType === 'touch');
  }, true);
  window.addEventListener('pointermove', function (event) {
    if (event.pointerType === 'mouse' && (event.movementX || event.movementY)) useTouch(false);
  });

  // The bits the web device reads, in its order.
  const touchBits = { up: 1, down: 2, left: 4, right: 8, space: 16, escape: 32 };
  // The keys each finger holds, by pointer id.
  const fingers = new Map();
  // Keys pressed since the game last looked: a tap shorter than a frame still
  // counts once.
  let unseen = 0;

  function heldBits() {
    let bits = 0;
    for (const keys of fingers.values()) bits |= keys;
    return bits;
  }
  function showHeld() {
    const bits = heldBits();
    for (const key of document.querySelectorAll('#touch [data-key]')) {
      key.classList.toggle('held', (bits & touchBits[key.dataset.key]) !== 0);
    }
  }
  function setFinger(id, bits) {
    unseen |= bits & ~(fingers.get(id) || 0);
    if (bits) fingers.set(id, bits);
    else fingers.delete(id);
    showHeld();
  }
  function releaseTouches() {
    fingers.clear();
    unseen = 0;
    showHeld();
  }

  // The pad is a 3x3 grid: the finger's row and column choose the arrows,
  // so that a corner holds two of them and a finger may slide between them.
  const pad = document.getElementById('pad');
  function padBits(event) {
    const box = pad.getBoundingClientRect();
    const column = Math.floor((3 * (event.clientX - box.left)) / box.width);
    const row = Math.floor((3 * (event.clientY - box.top)) / box.height);
    let bits = 0;
    if (row <= 0) bits |= touchBits.up;
    if (row >= 2) bits |= touchBits.down;
    if (column <= 0) bits |= touchBits.left;
    if (column >= 2) bits |= touchBits.right;
    return bits;
  }
  function follow(element, bitsOf) {
    element.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      element.setPointerCapture(event.pointerId);
      setFinger(event.pointerId, bitsOf(event));
    });
    element.addEventListener('pointermove', function (event) {
      if (fingers.has(event.pointerId)) setFinger(event.pointerId, bitsOf(event));
    });
    const lift = function (event) {
      setFinger(event.pointerId, 0);
    };
    element.addEventListener('pointerup', lift);
    element.addEventListener('pointercancel', lift);
    element.addEventListener('lostpointercapture', lift);
  }
  follow(pad, padBits);
  for (const key of document.querySelectorAll('#actions [data-key]')) {
    follow(key, function () {
      return touchBits[key.dataset.key];
    });
  }
  window.addEventListener('blur', releaseTouches);

  // ---- The game --------------------------------------------------------------

  // Start-up lines that leave the game without pictures: the packs of the
  // sprite sheet (2) and the font (3), those files, or no program directory.
  const withoutPictures = /^zorvex: (?:cannot enter the program directory|.*\/(?:2|3|grafik\.bmp|font\.bmp)): /;
  const notices = [];
  let lastLine = '';

  function halt(reason) {
    Module.zorvexHalted = true;
    const audio = Module.SDL2 && Module.SDL2.audioContext;
    if (audio) audio.suspend();
    fail(reason);
  }

  const Module = {
    canvas: document.getElementById('canvas'),
    zorvexPresent: { frames: 0, ms: 0 },

    // Drawn at every presented frame; pixels is the game's 5-6-5 back buffer.
    zorvexShowFrame: function (pixels, w, h, frames) {
      if (Module.zorvexHalted) return;
      const start = performance.now();
      presenter.show(pixels);
      lastPixels = pixels;
      Module.zorvexPresent.ms += performance.now() - start;
      Module.zorvexPresent.frames += 1;
      body.dataset.frames = String(frames);
    },

    zorvexTouchKeys: function () {
      const bits = heldBits() | unseen;
      unseen = 0;
      return bits;
    },

    onRuntimeInitialized: function () {
      const FS = Module.FS;
      // The game finds its program directory through this link, as on Linux.
      FS.symlink(gameFolder + '/zorvex', '/proc/self/exe');
      FS.chdir(gameFolder);
      setState('ready');
    },

    onExit: function (status) {
      Module.zorvexEnded = true;
      if (document.fullscreenElement) document.exitFullscreen().catch(function () {});
      if (status !== 0) fail(lastLine || 'the game ended with status ' + status);
      if (body.dataset.state !== 'failed') setState('ended');
    },

    onAbort: function (what) {
      Module.zorvexEnded = true;
      fail(String(what));
    },

    print: function (text) {
      console.log(text);
    },
    // The game's failure lines: fatal ones end the page's game, the others
    // are shown while it runs without what they name.
    printErr: function (text) {
      console.warn(text);
      if (!text.startsWith('zorvex: ')) return;
      lastLine = text;
      if (withoutPictures.test(text)) {
        halt(text);
      } else {
        notices.push(text);
        document.getElementById('notice').textContent = notices.join(' · ');
      }
    },
  };
  window.Module = Module;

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

  const fullscreenButton = document.getElementById('fullscreen');
  fullscreenButton.addEventListener('click', function () {
    fullscreenButton.blur();
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  });

  // The click is the user gesture that lets the browser play sound: the game,
  // which opens its audio output at start-up, starts inside it.
  const playButton = document.getElementById('play');
  playButton.addEventListener('click', function () {
    if (body.dataset.state !== 'ready') return;
    playButton.blur();
    setState('running');
    placePicture();
    Module.callMain([]);
  });

  // Everything is started afresh: nothing of the last visit is kept.
  document.getElementById('again').addEventListener('click', function () {
    window.location.reload();
  });

  window.addEventListener('error', function (event) {
    if (body.dataset.state === 'loading') fail(event.message);
  });

  // ---- Loading ---------------------------------------------------------------

  const loadAbort = new AbortController();
  const received = {};
  let totalBytes = 0;

  function showProgress() {
    let done = 0;
    for (const name in received) done += received[name];
    progress.max = totalBytes;
    progress.value = done;
    document.getElementById('loaded').textContent =
      Math.floor(done / 1024) + ' of ' + Math.ceil(totalBytes / 1024) + ' KB';
  }

  // The whole file, or an Error naming it and what went wrong: an HTTP
  // error, no data for stallMs, a length or a SHA-256 other than the build's.
  async function download(name, expected) {
    let timer = 0;
    let rearm = null;
    const stalled = new Promise(function (resolve, reject) {
      rearm = function () {
        clearTimeout(timer);
        timer = setTimeout(function () {
          reject(new Error(name + ': no data for ' + stallMs / 1000 + ' s'));
        }, stallMs);
      };
    });
    rearm();
    const fetching = (async function () {
      const response = await fetch(name, { cache: 'no-cache', signal: loadAbort.signal });
      if (!response.ok) throw new Error(name + ': HTTP ' + response.status);
      const reader = response.body.getReader();
      const chunks = [];
      let size = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        rearm();
        chunks.push(value);
        size += value.length;
        if (expected) {
          received[name] = Math.min(size, expected.size);
          showProgress();
        }
      }
      const bytes = new Uint8Array(size);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      return bytes;
    })();
    // Whichever loses the race ends unheard: a fetch stopped by the abort, or
    // a stall timer that no longer matters.
    fetching.catch(function () {});
    stalled.catch(function () {});
    try {
      const bytes = await Promise.race([fetching, stalled]);
      clearTimeout(timer);
      if (expected) await check(name, bytes, expected);
      return bytes;
    } catch (error) {
      clearTimeout(timer);
      loadAbort.abort();
      throw error.name === 'AbortError' ? new Error(name + ': download stopped') : error;
    }
  }

  async function check(name, bytes, expected) {
    if (bytes.length < expected.size) {
      throw new Error(name + ': cut short (' + bytes.length + ' of ' + expected.size + ' bytes)');
    }
    if (bytes.length > expected.size) {
      throw new Error(name + ': ' + bytes.length + ' bytes where ' + expected.size + ' were expected');
    }
    // Only secure pages have a digest; elsewhere the length must do.
    if (!window.crypto || !window.crypto.subtle) return;
    const digest = new Uint8Array(await window.crypto.subtle.digest('SHA-256', bytes));
    const hex = Array.from(digest, function (b) {
      return b.toString(16).padStart(2, '0');
    }).join('');
    if (hex !== expected.sha256) throw new Error(name + ': corrupt (SHA-256 does not match)');
  }

  // build.json names the build and the length and SHA-256 of its files.
  async function load() {
    const build = JSON.parse(new TextDecoder().decode(await download('build.json', null)));
    const wasmInfo = build.files['zorvex.wasm'];
    const dataInfo = build.files['zorvex.data'];
    totalBytes = wasmInfo.size + dataInfo.size;
    showProgress();
    const [wasm, data] = await Promise.all([
      download('zorvex.wasm', wasmInfo),
      download('zorvex.data', dataInfo),
    ]);
    Module.getPreloadedPackage = function () {
      return data.buffer;
    };
    Module.instantiateWasm = function (imports, receive) {
      WebAssembly.instantiate(wasm, imports).then(
        function (result) {
          receive(result.instance, result.module);
        },
        function (error) {
          fail('zorvex.wasm: ' + error.message);
        },
      );
      return {};
    };
    // The query names the build, so that no cached script of another build
    // meets this build's wasm.
    const script = document.createElement('script');
    script.src = 'zorvex.js?' + build.id;
    script.onerror = function () {
      fail('zorvex.js: could not be loaded');
    };
    document.body.appendChild(script);
    registerServiceWorker();
  }

  // After one visit the service worker serves every file of this build, so
  // the game loads without a network (secure pages only). It is registered
  // once the game's files are here, so that its own downloads come after.
  function registerServiceWorker() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('sw.js').catch(function (error) {
      console.warn('zorvex: sw.js: ' + error.message);
    });
  }

  useTouch(window.matchMedia('(pointer: coarse)').matches);
  placePicture();
  load().catch(function (error) {
    fail(error.message);
  });
})();
