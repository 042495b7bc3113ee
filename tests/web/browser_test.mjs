// The web build in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core. The test serves the build itself on a free port of
// 127.0.0.1.
//
// - Desktop: a whole game from the click to EXIT (title, START with a gamepad,
//   ten seconds of play, Escape, game over, EXIT), checked in the game's own
//   back buffer; the layout at several window sizes, sound, fullscreen and
//   the frame rate; then installability, and a reload with the network off
//   that loads and plays. Also the frame pacing on a display far above 60 Hz.
// - The picture, through WebGL and the 2D canvas: at 800x600 the screenshot
//   equals the back buffer; at 1920x1080 and 1366x768 every lone star gives
//   the same light; the cost of presenting a frame is measured at each.
// - Phones in portrait and landscape: the picture inside the viewport, the
//   touch controls beside or below it, the menu and a game played by touch
//   alone, steering and firing at once.
// - Failures, each served by a small server of this test: the data cut short,
//   a download that stalls, the wasm corrupt, the sprite sheet's pack broken
//   (failed, with the game's line) and the sound's pack broken (a notice while
//   the game runs).
// Fails on any console error (a Content-Security-Policy violation is one).
// Usage: node browser_test.mjs [WEB_FOLDER] [SCREENSHOT.png]
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const webFolder = process.argv[2] || new URL('../../build/web/', import.meta.url).pathname;
const screenshotPath = process.argv[3] || '';
const BAND = [0, 0, 41]; // (0, 0, 40) after 5-6-5
const PURPLE = [206, 0, 247]; // (200, 0, 240) after 5-6-5
// Far below the 61 frames a second the game is paced to: only a clearly
// broken rate fails, so that a loaded machine does not.
const MIN_FRAMES_PER_SECOND = 40;
// Failures must show within this time (the page gives up on a download after
// 15 s without data).
const FAILURE_TIMEOUT_MS = 20000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const near = (colour, expected, tolerance = 8) =>
  expected.every((value, i) => Math.abs(colour[i] - value) <= tolerance);
// 5-6-5 to 8-8-8 as the page shows it.
const expand = (p) => {
  const r = p >> 11;
  const g = (p >> 5) & 0x3f;
  const b = p & 0x1f;
  return [(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)];
};

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm', '.json': 'application/json', '.png': 'image/png', '.webmanifest': 'application/manifest+json' };
// Serves the build; `trouble` may change one file (see the failure cases).
const serve = (trouble) => {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname.slice(1)) || 'index.html';
    const file = path.join(webFolder, path.basename(name));
    if (!fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    let bytes = fs.readFileSync(file);
    if (name === trouble.file && trouble.change) bytes = Buffer.from(trouble.change(Uint8Array.from(bytes)));
    if (name === 'build.json' && trouble.rehash) {
      const changed = trouble.change(Uint8Array.from(fs.readFileSync(path.join(webFolder, trouble.file))));
      const json = JSON.parse(bytes);
      json.files[trouble.file] = { size: changed.length, sha256: crypto.createHash('sha256').update(changed).digest('hex') };
      bytes = Buffer.from(JSON.stringify(json));
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Content-Length': bytes.length });
    if (name === trouble.file && trouble.stall) {
      response.write(bytes.subarray(0, 1000)); // then nothing more
      return;
    }
    response.end(bytes);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
};

const mainServer = await serve({});
const url = `http://127.0.0.1:${mainServer.address().port}/`;

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvex-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir,
  args: [
    '--no-sandbox',
    // No graphics card: the 2D canvas is drawn by the CPU, and WebGL by
    // SwiftShader, which Chromium allows only when asked.
    '--disable-gpu',
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    // As in a desktop browser: sound only after a user gesture, so that the
    // test shows that the click is what starts it.
    '--autoplay-policy=user-gesture-required',
  ],
});

const problems = [];
const results = [];
let step = 'start';

function watch(page, name) {
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`${name}: console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`${name}: page error: ${error.message}`));
  page.on('requestfailed', (request) => {
    problems.push(`${name}: request failed: ${request.url()} ${request.failure()?.errorText}`);
  });
  page.on('response', (response) => {
    if (response.status() >= 400) problems.push(`${name}: HTTP ${response.status()}: ${response.url()}`);
  });
}

// Before the page's own script: animation frames that the test can hold (the
// game then waits with its last picture on the screen), and the pixels of
// every frame the page is given, kept for the test.
function instrument() {
  const realFrame = window.requestAnimationFrame.bind(window);
  let held = [];
  window.testFrozen = false;
  window.requestAnimationFrame = (callback) => {
    if (!window.testFrozen) return realFrame(callback);
    held.push(callback);
    return 0;
  };
  window.testHolding = () => held.length > 0;
  window.testThaw = () => {
    window.testFrozen = false;
    for (const callback of held) realFrame(callback);
    held = [];
  };
  // A gamepad with the standard layout, as the browser's Gamepad API shows
  // one; its buttons are set by the test (0 is A).
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0], buttons, timestamp: 1 };
  Object.defineProperty(navigator, 'getGamepads', { value: () => [pad, null, null, null] });
  window.testPadButton = (button, down) => {
    buttons[button].pressed = down;
    buttons[button].value = down ? 1 : 0;
    pad.timestamp += 1;
  };
  window.testKeysRead = 0;
  let module = null;
  Object.defineProperty(window, 'Module', {
    configurable: true,
    get: () => module,
    set: (value) => {
      module = value;
      const show = value.zorvexShowFrame;
      value.zorvexShowFrame = function (pixels, ...rest) {
        window.testPixels = pixels;
        return show.call(this, pixels, ...rest);
      };
      const touchKeys = value.zorvexTouchKeys;
      value.zorvexTouchKeys = function () {
        const bits = touchKeys.call(this);
        window.testKeysRead |= bits;
        return bits;
      };
    },
  });
}

async function openGame(name, viewport, { query = '', base = url } = {}) {
  const page = await browser.newPage();
  watch(page, name);
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(instrument);
  await page.goto(base + query, { waitUntil: 'load' });
  return page;
}

const waitForState = (page, wanted, timeout) =>
  page.waitForFunction((s) => document.body.dataset.state === s, { timeout }, wanted);
const frames = (page) => page.evaluate(() => Number(document.body.dataset.frames));

// Holds the game after its next frame; the back buffer then is what the
// screen shows. Returns it as 8-8-8 colours: at(x, y).
async function freeze(page) {
  await page.evaluate(() => (window.testFrozen = true));
  // Polled by a timer: puppeteer's default polling asks for animation frames.
  await page.waitForFunction(() => window.testHolding(), { timeout: 2000, polling: 20 });
  const words = await page.evaluate(() => Array.from(window.testPixels));
  return (x, y) => expand(words[y * 800 + x]);
}
const thaw = (page) => page.evaluate(() => window.testThaw());
async function backBuffer(page) {
  const at = await freeze(page);
  await thaw(page);
  return at;
}

const litIn = (at, left, top, width, height) => {
  let lit = 0;
  for (let y = top; y < top + height; ++y) {
    for (let x = left; x < left + width; ++x) {
      const [r, g, b] = at(x, y);
      if (r + g + b > 150) ++lit;
    }
  }
  return lit;
};
// What the game's screens show, read in its back buffer.
const menuShown = (at) => litIn(at, 360, 320, 80, 20) > 100;
const bigText = (at) => litIn(at, 110, 220, 500, 50);
const gaugeShown = (at) => litIn(at, 0, 380, 80, 120) > 200;

// The picture's box on the page, in CSS px.
const pictureBox = (page) =>
  page.evaluate(() => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });

// 8-bit RGB or RGBA PNG (as Chromium's screenshots are) to at(x, y) = [r, g, b].
function decodePng(png) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const compressed = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      assert.equal(data[8], 8, 'an 8-bit screenshot');
      assert.equal(data[12], 0, 'a screenshot without interlacing');
      channels = { 2: 3, 6: 4 }[data[9]];
      assert.ok(channels, `screenshot colour type ${data[9]}`);
    } else if (type === 'IDAT') {
      compressed.push(data);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const value = raw[y * (stride + 1) + 1 + i];
      const left = i >= channels ? pixels[y * stride + i - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const upLeft = y > 0 && i >= channels ? pixels[(y - 1) * stride + i - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [a, b, c] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = a <= b && a <= c ? left : b <= c ? up : upLeft;
      }
      pixels[y * stride + i] = (value + predicted) & 0xff;
    }
  }
  return (x, y) => Array.from(pixels.subarray(y * stride + x * channels, y * stride + x * channels + 3));
}

// A screenshot of part of the page (CSS px, one device pixel each).
const screenshotPixels = async (page, clip) =>
  decodePng(Buffer.from(await page.screenshot({ type: 'png', clip, captureBeyondViewport: false })));

try {
  // ---- Desktop: a whole game ------------------------------------------------
  step = 'loading';
  const loadStart = Date.now();
  // At 800x600 the picture is shown at its own size.
  const page = await openGame('desktop', { width: 800, height: 600 });
  await waitForState(page, 'ready', 30000);
  const loadMs = Date.now() - loadStart;
  assert.equal(await frames(page), 0, 'no frame before the click');
  // Chromium here draws WebGL with SwiftShader, on the CPU: the page takes
  // the 2D canvas then (both are checked below).
  assert.equal(await page.evaluate(() => document.body.dataset.renderer), '2d', 'the 2D canvas under SwiftShader');
  assert.equal(await page.evaluate(() => document.body.dataset.touch), 'off', 'no touch controls');
  assert.ok(
    await page.evaluate(() => getComputedStyle(document.getElementById('screen')).backgroundImage.includes('poster.png')),
    'the title art before the click',
  );
  const progress = await page.evaluate(() => {
    const bar = document.getElementById('progress');
    return { value: bar.value, max: bar.max };
  });
  const build = JSON.parse(fs.readFileSync(path.join(webFolder, 'build.json'), 'utf8'));
  const gameBytes = build.files['zorvex.wasm'].size + build.files['zorvex.data'].size;
  assert.deepEqual(progress, { value: gameBytes, max: gameBytes }, 'progress counts wasm and data');

  step = 'click';
  // Times in the page's own clock: the click, and the first title frame (the
  // first frame shows the font strip, the second the title screen).
  await page.evaluate(() => {
    window.zorvexTimes = {};
    window.addEventListener('click', () => (window.zorvexTimes.click = performance.now()), true);
    new MutationObserver(() => {
      if (Number(document.body.dataset.frames) >= 2 && !window.zorvexTimes.title) {
        window.zorvexTimes.title = performance.now();
      }
    }).observe(document.body, { attributes: true, attributeFilter: ['data-frames'] });
  });
  await page.click('#play');
  await waitForState(page, 'running', 5000);
  await page.waitForFunction(() => window.zorvexTimes.title, { timeout: 10000 });
  const clickToTitleMs = await page.evaluate(() => window.zorvexTimes.title - window.zorvexTimes.click);

  step = 'title screen';
  await sleep(1000);
  let at = await freeze(page);
  assert.deepEqual(at(400, 50), [0, 0, 0], 'black above the band');
  for (const x of [20, 111, 333, 777]) {
    for (const row of [100, 500]) {
      const colour = at(x, row);
      assert.ok(near(colour, PURPLE) || near(colour, [200, 200, 200], 12), `border line ${colour}`);
    }
  }
  const band = [];
  for (let x = 10; x < 790; x += 37) for (const y of [105, 300, 495]) band.push(at(x, y));
  assert.ok(band.filter((c) => near(c, BAND)).length > band.length * 0.6, 'the band colour');
  assert.ok(menuShown(at), 'START in the menu');
  assert.ok(litIn(at, 370, 440, 80, 20) > 100, 'EXIT in the menu');
  const box = await pictureBox(page);
  assert.deepEqual(box, { left: 0, top: 0, width: 800, height: 600 }, 'picture layout at 800x600');
  await thaw(page);

  // The working files were written beside the packs and removed again.
  const folder = await page.evaluate(() => ({
    files: window.Module.FS.readdir('/zorvex').filter((name) => !name.startsWith('.')).sort(),
    cwd: window.Module.FS.cwd(),
    link: window.Module.FS.readlink('/proc/self/exe'),
  }));
  assert.deepEqual(folder, {
    files: ['1', '2', '3', '4', 'midas11.dll'],
    cwd: '/zorvex',
    link: '/zorvex/zorvex',
  });

  // Any window: the largest picture that fits, centred, in whole device pixels.
  for (const [width, height, expected] of [
    [1280, 720, { left: 160, top: 0, width: 960, height: 720 }],
    [1700, 1250, { left: 18, top: 1, width: 1664, height: 1248 }],
    [1000, 1200, { left: 0, top: 225, width: 1000, height: 750 }],
  ]) {
    await page.setViewport({ width, height });
    // The resize is handled at the page's next rendering, which may take a
    // while on a busy machine.
    await page
      .waitForFunction((w) => document.getElementById('screen').width === w, { timeout: 5000, polling: 50 }, expected.width)
      .catch(() => {});
    const fitted = await pictureBox(page);
    assert.deepEqual(fitted, expected, `picture layout at ${width}x${height}`);
    const buffer = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    assert.deepEqual(buffer, [expected.width, expected.height], 'drawing buffer in device pixels');
  }
  await page.setViewport({ width: 1280, height: 720 });
  const shot = await page.screenshot({ type: 'png', encoding: 'binary' });
  if (screenshotPath) fs.writeFileSync(screenshotPath, shot);
  await page.setViewport({ width: 800, height: 600 });

  step = 'fullscreen';
  // The button fills the screen and back, and leaves the focus where the
  // game's keys cannot press it again.
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 2000 });
  assert.ok(await page.evaluate(() => document.activeElement.tagName !== 'BUTTON'), 'focus');
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 2000 });

  step = 'sound';
  // The audio context runs, and what the game mixes is not silence (the
  // music plays: the marker was found in the start directory).
  const audio = await page.evaluate(async () => {
    const sdl = window.Module.SDL2;
    const node = sdl.audio.scriptProcessorNode;
    const original = node.onaudioprocess;
    let loudest = 0;
    node.onaudioprocess = (event) => {
      original(event);
      for (let c = 0; c < event.outputBuffer.numberOfChannels; ++c) {
        for (const sample of event.outputBuffer.getChannelData(c)) {
          loudest = Math.max(loudest, Math.abs(sample));
        }
      }
    };
    await new Promise((resolve) => setTimeout(resolve, 500));
    node.onaudioprocess = original;
    return { state: sdl.audioContext.state, loudest };
  });
  assert.equal(audio.state, 'running', 'the audio context');
  assert.ok(audio.loudest > 0.01, `sound comes out (loudest sample ${audio.loudest})`);

  // A hidden page holds its sound, and plays on when shown again.
  const setHidden = (hidden) =>
    page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  await setHidden(true);
  await page.waitForFunction(() => window.Module.SDL2.audioContext.state === 'suspended', { timeout: 2000 });
  await setHidden(false);
  await page.waitForFunction(() => window.Module.SDL2.audioContext.state === 'running', { timeout: 2000 });

  // From here on, the game's keys must not reach the page (no scrolling, no
  // button pressed by Space).
  await page.evaluate(() => {
    window.zorvexKeysLetThrough = [];
    window.addEventListener('keydown', (event) => {
      if (!event.defaultPrevented && event.code !== 'Escape') window.zorvexKeysLetThrough.push(event.code);
    });
  });
  const press = async (key) => {
    await page.keyboard.down(key);
    await sleep(120);
    await page.keyboard.up(key);
    await sleep(120);
  };

  step = 'START';
  // Taken with the gamepad's A button, which stands for Space.
  const padPress = async (button) => {
    await page.evaluate((b) => window.testPadButton(b, true), button);
    await sleep(120);
    await page.evaluate((b) => window.testPadButton(b, false), button);
    await sleep(120);
  };
  await padPress(0);
  await sleep(300);
  at = await backBuffer(page);
  const pressFireText = bigText(at);
  assert.ok(pressFireText > 500, `PRESS:FIRE shown (${pressFireText})`);
  assert.ok(!menuShown(at), 'no menu on the press-fire screen');

  step = 'play';
  await press('Space');
  await page.keyboard.down('Space');
  const before = await page.evaluate(() => ({
    frames: Number(document.body.dataset.frames),
    time: performance.now(),
    present: { ...window.Module.zorvexPresent },
  }));
  await sleep(10000);
  const after = await page.evaluate(() => ({
    frames: Number(document.body.dataset.frames),
    time: performance.now(),
    present: { ...window.Module.zorvexPresent },
  }));
  const framesPerSecond = ((after.frames - before.frames) * 1000) / (after.time - before.time);
  const presentMs = (after.present.ms - before.present.ms) / (after.present.frames - before.present.frames);
  at = await backBuffer(page);
  await page.keyboard.up('Space');
  const inPlay = gaugeShown(at);
  assert.ok(inPlay || bigText(at) > 500, 'play, or a game lost in ten seconds');
  assert.ok(framesPerSecond >= MIN_FRAMES_PER_SECOND, `frame rate in play ${framesPerSecond.toFixed(1)}/s`);

  step = 'Escape';
  if (inPlay) await press('Escape');
  await sleep(300);
  at = await backBuffer(page);
  const gameOverText = bigText(at);
  assert.ok(gameOverText > 500, `GAME:OVER shown (${gameOverText})`);
  assert.ok(!gaugeShown(at), 'no gauge on the game-over screen');
  assert.notEqual(gameOverText, pressFireText, 'another text than PRESS:FIRE');

  step = 'back to the title';
  await press('Space');
  await sleep(300);
  assert.ok(menuShown(await backBuffer(page)), 'START in the menu again');

  step = 'EXIT';
  for (let i = 0; i < 4; ++i) await press('ArrowDown');
  await press('Space');
  await waitForState(page, 'ended', 5000);
  assert.ok(await page.$eval('#again', (button) => button.offsetParent !== null), 'Play again shown');
  const finalFrames = await frames(page);
  await sleep(300);
  assert.equal(await frames(page), finalFrames, 'no frame after the end');
  // The last picture is drawn again at a size larger than any before, without
  // the game and its scaler (any page error fails the test at its end).
  await page.setViewport({ width: 2200, height: 1650 });
  await page.waitForFunction(() => document.getElementById('screen').width === 2200, { timeout: 5000, polling: 50 });
  await page.setViewport({ width: 800, height: 600 });
  assert.deepEqual(await page.evaluate(() => window.zorvexKeysLetThrough), [], 'keys let through');

  step = 'installable';
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'installability errors');
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'manifest errors');
  const caches = await page.evaluate(() => caches.keys());
  assert.deepEqual(caches, [`zorvex-${build.id}`], 'one cache, named after the build');

  step = 'offline';
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await waitForState(page, 'ready', 30000);
  await page.click('#play');
  await page.waitForFunction(() => Number(document.body.dataset.frames) > 30, { timeout: 10000 });
  assert.ok(menuShown(await backBuffer(page)), 'the title screen, offline');
  await page.setOfflineMode(false);
  await page.close();

  results.push(`page loaded and ready: ${loadMs} ms`);
  results.push(`click to first title frame: ${clickToTitleMs.toFixed(0)} ms`);
  results.push(`frame rate in play: ${framesPerSecond.toFixed(2)} frames/s over ${((after.time - before.time) / 1000).toFixed(1)} s`);
  results.push(`presenting a frame (2D canvas, 800x600): ${presentMs.toFixed(3)} ms on average in play`);
  results.push(`audio context: ${audio.state}, loudest sample ${audio.loudest.toFixed(3)}`);

  step = 'fast display';
  // A display far faster than 60 Hz (animation frames every 4 ms): the game
  // still advances at most 61 frames a second.
  const fast = await browser.newPage();
  watch(fast, 'fast display');
  await fast.evaluateOnNewDocument(() => {
    window.requestAnimationFrame = (callback) => setTimeout(() => callback(performance.now()), 4);
  });
  await fast.goto(url, { waitUntil: 'load' });
  await waitForState(fast, 'ready', 30000);
  await fast.click('#play');
  await sleep(1000);
  const count = () => fast.evaluate(() => ({ frames: Number(document.body.dataset.frames), time: performance.now() }));
  const fastStart = await count();
  await sleep(3000);
  const fastEnd = await count();
  const fastRate = ((fastEnd.frames - fastStart.frames) * 1000) / (fastEnd.time - fastStart.time);
  // Uncapped it would be near 250; the pacing may shift a frame and a half
  // into or out of a window, and the counting one more.
  const fastSeconds = (fastEnd.time - fastStart.time) / 1000;
  assert.ok(fastRate <= 61 + 2.5 / fastSeconds, `at most 61 frames a second on a fast display: ${fastRate.toFixed(2)}`);
  assert.ok(fastRate >= MIN_FRAMES_PER_SECOND, `frame rate on a fast display ${fastRate.toFixed(1)}`);
  await fast.close();
  results.push(`frame rate with animation frames every 4 ms: ${fastRate.toFixed(2)} frames/s`);

  // ---- The picture, through WebGL and the 2D canvas ------------------------
  // At 800x600 the page shows exactly the game's back buffer; the time to
  // present a frame is measured at each size over three seconds of the title.
  // Larger, every lone star of the game's picture (one lit pixel with only
  // band within three pixels) is measured on the screen: the light above the
  // band's within two game pixels of it, over its own light times the scale
  // squared. 1 everywhere is even; shown nearest-pixel at 1.8x it ranges from
  // a third to 1.2.
  for (const renderer of ['webgl', '2d']) {
    for (const [width, height] of [[800, 600], [1920, 1080], [1366, 768]]) {
      step = `the picture, ${renderer}, ${width}x${height}`;
      const shown = await openGame(`${renderer} ${width}x${height}`, { width, height }, { query: `?renderer=${renderer}` });
      await waitForState(shown, 'ready', 30000);
      assert.equal(await shown.evaluate(() => document.body.dataset.renderer), renderer);
      await shown.click('#play');
      // SwiftShader's WebGL is slow at large sizes: a few frames are enough.
      await shown.waitForFunction(() => Number(document.body.dataset.frames) > 10, { timeout: 30000, polling: 50 });
      const timing = () => shown.evaluate(() => ({ ...window.Module.zorvexPresent }));
      const start = await timing();
      await sleep(3000);
      const end = await timing();
      results.push(`presenting a frame (${renderer}, ${width}x${height}): ${((end.ms - start.ms) / (end.frames - start.frames)).toFixed(3)} ms on average over ${end.frames - start.frames} frames`);
      const game = await freeze(shown);
      // The last frame reaches the screen a little later where drawing is slow.
      await sleep(500);
      const place = await pictureBox(shown);
      const scale = place.width / 800;
      // (The Fullscreen button over the corner is hidden for the screenshot.)
      await shown.$eval('#fullscreen', (button) => (button.style.visibility = 'hidden'));
      const screen = await screenshotPixels(shown, { x: place.left, y: place.top, width: place.width, height: place.height });
      await thaw(shown);
      await shown.close();
      if (width === 800) {
        const differing = [];
        for (let y = 0; y < 600; ++y) {
          for (let x = 0; x < 800; ++x) {
            if (!near(screen(x, y), game(x, y), 1)) differing.push(`(${x},${y}): ${screen(x, y)} for ${game(x, y)}`);
          }
        }
        assert.equal(differing.length, 0, `pixels on the page that differ from the back buffer: ${differing.slice(0, 5).join('; ')}`);
        continue;
      }
      const excess = (colour) => colour[0] + colour[1] + colour[2] - (BAND[0] + BAND[1] + BAND[2]);
      const ratios = [];
      for (let gy = 110; gy < 490; ++gy) {
        for (let gx = 10; gx < 790; ++gx) {
          const light = excess(game(gx, gy));
          if (light < 200) continue;
          let lone = true;
          for (let dy = -3; dy <= 3 && lone; ++dy) {
            for (let dx = -3; dx <= 3; ++dx) {
              if ((dx || dy) && !near(game(gx + dx, gy + dy), BAND, 0)) lone = false;
            }
          }
          if (!lone) continue;
          let sum = 0;
          for (let y = Math.floor((gy - 2) * scale); y < Math.ceil((gy + 3) * scale); ++y) {
            for (let x = Math.floor((gx - 2) * scale); x < Math.ceil((gx + 3) * scale); ++x) sum += excess(screen(x, y));
          }
          ratios.push(sum / (light * scale * scale));
        }
      }
      assert.ok(ratios.length >= 5, `lone stars found: ${ratios.length}`);
      const low = Math.min(...ratios);
      const high = Math.max(...ratios);
      const mean = ratios.reduce((a, b) => a + b) / ratios.length;
      const spread = (high - low) / mean;
      results.push(`star light at ${width}x${height} (${renderer}, scale ${scale}): ${low.toFixed(3)}..${high.toFixed(3)}, spread ${spread.toFixed(3)} over ${ratios.length} stars`);
      // Both weigh by area, WebGL in its shader and the 2D canvas through the
      // game's own sharp scaler: even at any scale (the browser's smoothing
      // of a picture enlarged nearest-pixel spread it 0.06 at 1.8 and 0.5 at
      // 1.28).
      assert.ok(spread < 0.05, `star light spread ${spread.toFixed(3)} (${low.toFixed(3)}..${high.toFixed(3)})`);
    }
  }

  // ---- Phones -----------------------------------------------------------------
  for (const [orientation, width, height] of [['portrait', 412, 915], ['landscape', 915, 412]]) {
    step = `phone ${orientation}`;
    const phone = await openGame(`phone ${orientation}`, {
      width,
      height,
      deviceScaleFactor: 2.625,
      isMobile: true,
      hasTouch: true,
    });
    await waitForState(phone, 'ready', 30000);
    assert.equal(await phone.evaluate(() => document.body.dataset.touch), 'on', 'touch controls on a phone');
    assert.equal(await phone.evaluate(() => document.body.dataset.renderer), '2d', 'the 2D canvas where WebGL is drawn by the CPU');
    const help = await phone.$eval('#help', (element) => element.innerText);
    assert.match(help, /Fire/, 'the help line names the touch controls');
    const client = await phone.createCDPSession();
    const centre = (selector) =>
      phone.$eval(selector, (element) => {
        const box = element.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      });
    const touch = (points) =>
      client.send('Input.dispatchTouchEvent', {
        type: points.length ? 'touchStart' : 'touchEnd',
        touchPoints: points.map((point, id) => ({ ...point, id })),
      });
    const tap = async (selector) => {
      await touch([await centre(selector)]);
      await sleep(150);
      await touch([]);
      await sleep(200);
    };
    await tap('#play');
    await waitForState(phone, 'running', 5000);
    await phone.waitForFunction(() => Number(document.body.dataset.frames) > 30, { timeout: 10000 });

    // The picture and every control inside the viewport, the controls clear
    // of the picture and at least 44 CSS px.
    const layout = await phone.evaluate(() => {
      const rect = (element) => {
        const box = element.getBoundingClientRect();
        return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: box.width, height: box.height };
      };
      return {
        picture: rect(document.getElementById('screen')),
        keys: Array.from(document.querySelectorAll('[data-key]'), (key) => ({ key: key.dataset.key, ...rect(key) })),
        view: { width: window.visualViewport.width, height: window.visualViewport.height },
        scroll: [document.scrollingElement.scrollWidth, document.scrollingElement.scrollHeight],
      };
    });
    const inside = (r) => r.left >= 0 && r.top >= 0 && r.right <= layout.view.width + 0.01 && r.bottom <= layout.view.height + 0.01;
    assert.ok(inside(layout.picture), `picture inside the viewport: ${JSON.stringify(layout.picture)}`);
    // The largest picture that leaves the controls their room (page.js).
    const room = width > height ? [width - 2 * 176, height] : [width, height - 196];
    const largest = Math.min(room[0], (room[1] * 4) / 3);
    assert.ok(layout.picture.width > largest - 2, `picture width ${layout.picture.width} of ${largest}`);
    assert.deepEqual(layout.scroll, [width, height], 'nothing to scroll');
    assert.deepEqual(layout.keys.map((k) => k.key).sort(), ['down', 'escape', 'left', 'right', 'space', 'up']);
    for (const key of layout.keys) {
      assert.ok(inside(key), `${key.key} inside the viewport`);
      assert.ok(key.width >= 44 && key.height >= 44, `${key.key} at least 44 px: ${key.width}x${key.height}`);
      const overlaps = key.left < layout.picture.right && key.right > layout.picture.left &&
        key.top < layout.picture.bottom && key.bottom > layout.picture.top;
      assert.ok(!overlaps, `${key.key} clear of the picture`);
    }

    // The menu and a game by touch alone.
    assert.ok(menuShown(await backBuffer(phone)), 'the title screen');
    await tap('[data-key="space"]');
    await sleep(300);
    assert.ok(bigText(await backBuffer(phone)) > 500, 'PRESS:FIRE after Fire');
    await tap('[data-key="space"]');
    await sleep(500);
    assert.ok(gaugeShown(await backBuffer(phone)), 'play after Fire');

    // Steering and firing at once: two fingers, both keys read together.
    await phone.evaluate(() => (window.testKeysRead = 0));
    await touch([await centre('[data-key="right"]'), await centre('[data-key="space"]')]);
    await sleep(500);
    const heldBoth = await phone.evaluate(() => window.Module.zorvexTouchKeys());
    await touch([]);
    assert.equal(heldBoth, 8 | 16, 'right and fire held at once');
    assert.equal(await phone.evaluate(() => window.testKeysRead), 8 | 16, 'the game read right and fire');
    // A corner of the pad holds two arrows.
    const padBox = await phone.$eval('#pad', (element) => {
      const box = element.getBoundingClientRect();
      return { x: box.left + 5, y: box.top + 5 };
    });
    await touch([padBox]);
    await sleep(100);
    const corner = await phone.evaluate(() => window.Module.zorvexTouchKeys());
    await touch([]);
    assert.equal(corner, 1 | 4, 'the pad\'s corner holds up and left');

    await tap('[data-key="escape"]');
    await sleep(300);
    at = await backBuffer(phone);
    assert.ok(bigText(at) > 500 && !gaugeShown(at), 'GAME:OVER after Esc');
    await tap('[data-key="space"]');
    await sleep(300);
    assert.ok(menuShown(await backBuffer(phone)), 'the title after Fire');
    for (let i = 0; i < 4; ++i) await tap('[data-key="down"]');
    await tap('[data-key="space"]');
    await waitForState(phone, 'ended', 5000);

    // A key hides the touch controls.
    await phone.keyboard.press('Shift');
    assert.equal(await phone.evaluate(() => document.body.dataset.touch), 'off', 'hidden after a key');
    await phone.close();
  }

  // ---- Failures ---------------------------------------------------------------
  // The build served with one file changed; build.json is served as built
  // unless `rehash` makes it vouch for the changed file (as a consistent but
  // broken build would).
  const packRange = (name) => {
    const script = fs.readFileSync(path.join(webFolder, 'zorvex.js'), 'utf8');
    const match = new RegExp(`"filename":\\s*"/zorvex/${name}",\\s*"start":\\s*(\\d+),\\s*"end":\\s*(\\d+)`).exec(script);
    assert.ok(match, `pack ${name} in zorvex.js`);
    return [Number(match[1]), Number(match[2])];
  };
  const breakPack = (name) => (bytes) => {
    const [start, end] = packRange(name);
    bytes.fill(0, start, end);
    return bytes;
  };
  const cases = [
    { name: 'data cut short', file: 'zorvex.data', change: (b) => b.subarray(0, b.length >> 1), failure: /zorvex\.data: cut short/ },
    { name: 'wasm corrupt', file: 'zorvex.wasm', change: (b) => b.map((v, i) => (i === 5000 ? v ^ 0xff : v)), failure: /zorvex\.wasm: corrupt/ },
    { name: 'data stalls', file: 'zorvex.data', stall: true, failure: /zorvex\.data: no data for 15 s/ },
    { name: 'sprite pack broken', file: 'zorvex.data', change: breakPack(2), rehash: true, play: true, failure: /^zorvex: \/zorvex\/(2|grafik\.bmp): / },
    { name: 'sound pack broken', file: 'zorvex.data', change: breakPack(4), rehash: true, play: true, notice: /^zorvex: \/zorvex\/(4|s1\.wav): / },
  ];
  step = 'failures';
  await Promise.all(cases.map(async (trouble) => {
    const server = await serve(trouble);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const started = Date.now();
    const failing = await browser.newPage();
    failing.on('pageerror', (error) => problems.push(`${trouble.name}: page error: ${error.message}`));
    await failing.setViewport({ width: 800, height: 600 });
    await failing.goto(base, { waitUntil: 'load' });
    if (trouble.play) {
      await waitForState(failing, 'ready', 30000);
      await failing.click('#play');
    }
    if (trouble.failure) {
      await waitForState(failing, 'failed', FAILURE_TIMEOUT_MS);
      const reason = await failing.$eval('#reason', (element) => element.textContent);
      assert.match(reason, trouble.failure, `${trouble.name}: the reason on the page: ${reason}`);
      assert.ok(await failing.$eval('#failed', (element) => element.offsetParent !== null), `${trouble.name}: shown`);
      results.push(`${trouble.name}: failed after ${((Date.now() - started) / 1000).toFixed(1)} s: ${reason}`);
    } else {
      await failing.waitForFunction(() => Number(document.body.dataset.frames) > 30, { timeout: 10000 });
      assert.equal(await failing.evaluate(() => document.body.dataset.state), 'running', `${trouble.name}: runs`);
      const notice = await failing.$eval('#notice', (element) => element.textContent);
      assert.match(notice, trouble.notice, `${trouble.name}: the notice: ${notice}`);
      results.push(`${trouble.name}: runs with the notice: ${notice}`);
    }
    await failing.close();
    server.closeAllConnections();
    server.close();
  }));

  step = 'console';
  assert.deepEqual(problems, [], 'console errors');
  for (const line of results) console.log(line);
  console.log('browser test passed');
} catch (error) {
  console.error(`browser test failed at ${step}: ${error.message}`);
  for (const line of results) console.error(line);
  for (const problem of problems) console.error(problem);
  process.exitCode = 1;
} finally {
  await browser.close();
  mainServer.closeAllConnections();
  mainServer.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
