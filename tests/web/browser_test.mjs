// The web build in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, against the page served by `./web.sh --serve`.
//
// It loads the page, clicks, checks the title screen in the canvas's pixels,
// walks START (with a gamepad), the press-fire screen, ten seconds of play with Space held,
// Escape, the game-over screen and back to the title, then takes EXIT and
// expects the page to say that the game has ended. On the way it measures the
// time from the click to the first title frame and the frame rate in play,
// checks that the audio context runs and that sound comes out, and fails on
// any console error. Usage: node browser_test.mjs [URL] [SCREENSHOT.png]
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const url = process.argv[2] || 'http://127.0.0.1:8000/';
const screenshotPath = process.argv[3] || '';
const BAND = [0, 0, 41]; // (0, 0, 40) after 5-6-5
const PURPLE = [206, 0, 247]; // (200, 0, 240) after 5-6-5
// Far below the 61 frames a second the game is paced to: only a clearly
// broken rate fails, so that a loaded machine does not.
const MIN_FRAMES_PER_SECOND = 40;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const near = (colour, expected, tolerance = 8) =>
  expected.every((value, i) => Math.abs(colour[i] - value) <= tolerance);

const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zorvex-chromium-'));
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  userDataDir,
  args: [
    '--no-sandbox',
    '--disable-gpu',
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
let step = 'start';
try {
  const watch = (page) => {
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('requestfailed', (request) =>
      problems.push(`request failed: ${request.url()} ${request.failure()?.errorText}`),
    );
    page.on('response', (response) => {
      if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
    });
  };
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  watch(page);

  const state = () => page.evaluate(() => document.body.dataset.state);
  const frames = () => page.evaluate(() => Number(document.body.dataset.frames));
  const waitForState = (wanted, timeout) =>
    page.waitForFunction((s) => document.body.dataset.state === s, { timeout }, wanted);
  // The picture as the game drew it: 800x600 RGBA from the canvas.
  const picture = async () => {
    const data = await page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const rgba = canvas.getContext('2d').getImageData(0, 0, 800, 600).data;
      return Array.from(rgba);
    });
    return (x, y) => data.slice(4 * (y * 800 + x), 4 * (y * 800 + x) + 3);
  };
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
  const press = async (key) => {
    await page.keyboard.down(key);
    await sleep(120);
    await page.keyboard.up(key);
    await sleep(120);
  };

  // A gamepad with the standard layout, as the browser's Gamepad API shows
  // one; its buttons are set by the test (0 is A, 13 is the d-pad's down).
  await page.evaluateOnNewDocument(() => {
    const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
    const pad = {
      id: 'Test pad (STANDARD GAMEPAD)',
      index: 0,
      connected: true,
      mapping: 'standard',
      axes: [0, 0, 0, 0],
      buttons,
      timestamp: 1,
    };
    Object.defineProperty(navigator, 'getGamepads', { value: () => [pad, null, null, null] });
    window.testPadButton = (button, down) => {
      buttons[button].pressed = down;
      buttons[button].value = down ? 1 : 0;
      pad.timestamp += 1;
    };
  });
  const padPress = async (button) => {
    await page.evaluate((b) => window.testPadButton(b, true), button);
    await sleep(120);
    await page.evaluate((b) => window.testPadButton(b, false), button);
    await sleep(120);
  };

  step = 'loading';
  const loadStart = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  await waitForState('ready', 30000);
  const loadMs = Date.now() - loadStart;
  assert.equal(await frames(), 0, 'no frame before the click');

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
  await waitForState('running', 5000);
  await page.waitForFunction(() => window.zorvexTimes.title, { timeout: 10000 });
  const clickToTitleMs = await page.evaluate(() => window.zorvexTimes.title - window.zorvexTimes.click);

  step = 'title screen';
  await sleep(1000);
  let at = await picture();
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
  assert.ok(litIn(at, 360, 320, 80, 20) > 100, 'START in the menu');
  assert.ok(litIn(at, 370, 440, 80, 20) > 100, 'EXIT in the menu');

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

  // The page around it: the picture at a whole-number scale, centred on black,
  // and every game pixel shown as it is (no blur).
  const shot = await page.screenshot({ type: 'png', encoding: 'binary' });
  if (screenshotPath) fs.writeFileSync(screenshotPath, shot);
  const layout = await page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { left: box.left, top: box.top, width: box.width, height: box.height };
  });
  assert.deepEqual(layout, { left: 240, top: 60, width: 800, height: 600 }, 'picture layout');
  await page.setViewport({ width: 1700, height: 1250 });
  await sleep(200);
  const big = await page.evaluate(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { width: box.width, height: box.height };
  });
  assert.deepEqual(big, { width: 1600, height: 1200 }, 'twice the size where it fits');
  await page.setViewport({ width: 1280, height: 720 });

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
  const audioState = () => page.evaluate(() => window.Module.SDL2.audioContext.state);
  await setHidden(true);
  await page.waitForFunction(() => window.Module.SDL2.audioContext.state === 'suspended', {
    timeout: 2000,
  });
  await setHidden(false);
  await page.waitForFunction(() => window.Module.SDL2.audioContext.state === 'running', {
    timeout: 2000,
  });
  assert.equal(await audioState(), 'running', 'the sound goes on when the page is shown');

  // From here on, the game's keys must not reach the page (no scrolling, no
  // button pressed by Space).
  await page.evaluate(() => {
    window.zorvexKeysLetThrough = [];
    window.addEventListener('keydown', (event) => {
      if (!event.defaultPrevented && event.code !== 'Escape') {
        window.zorvexKeysLetThrough.push(event.code);
      }
    });
  });

  step = 'START';
  // Taken with the gamepad's A button, which stands for Space.
  await padPress(0);
  await sleep(300);
  at = await picture();
  const pressFireText = litIn(at, 110, 220, 500, 50);
  assert.ok(pressFireText > 500, `PRESS:FIRE shown (${pressFireText})`);
  assert.ok(litIn(at, 360, 320, 80, 20) < 20, 'no menu on the press-fire screen');

  step = 'play';
  await press('Space');
  await page.keyboard.down('Space');
  const before = await page.evaluate(() => ({
    frames: Number(document.body.dataset.frames),
    time: performance.now(),
  }));
  await sleep(10000);
  const after = await page.evaluate(() => ({
    frames: Number(document.body.dataset.frames),
    time: performance.now(),
  }));
  const framesPerSecond = ((after.frames - before.frames) * 1000) / (after.time - before.time);
  at = await picture();
  await page.keyboard.up('Space');
  // The energy gauge and the score are drawn in play only.
  const gauge = litIn(at, 0, 380, 80, 120);
  const inPlay = gauge > 200;
  assert.ok(inPlay || litIn(at, 110, 220, 500, 50) > 500, `play (gauge ${gauge}), or a game lost in ten seconds`);
  assert.ok(
    framesPerSecond >= MIN_FRAMES_PER_SECOND,
    `frame rate in play ${framesPerSecond.toFixed(1)}/s`,
  );

  step = 'Escape';
  if (inPlay) await press('Escape');
  await sleep(300);
  at = await picture();
  const gameOverText = litIn(at, 110, 220, 500, 50);
  assert.ok(gameOverText > 500, `GAME:OVER shown (${gameOverText})`);
  assert.ok(litIn(at, 0, 380, 80, 120) < 50, 'no gauge on the game-over screen');
  assert.notEqual(gameOverText, pressFireText, 'another text than PRESS:FIRE');

  step = 'back to the title';
  await press('Space');
  await sleep(300);
  at = await picture();
  assert.ok(litIn(at, 360, 320, 80, 20) > 100, 'START in the menu again');

  step = 'EXIT';
  for (let i = 0; i < 4; ++i) await press('ArrowDown');
  await press('Space');
  await waitForState('ended', 5000);
  assert.ok(await page.$eval('#again', (button) => button.offsetParent !== null), 'Play again shown');
  const finalFrames = await frames();
  await sleep(300);
  assert.equal(await frames(), finalFrames, 'no frame after the end');
  assert.deepEqual(await page.evaluate(() => window.zorvexKeysLetThrough), [], 'keys let through');

  step = 'Play again';
  await page.click('#again');
  await waitForState('ready', 30000);

  step = 'fast display';
  // A display far faster than 60 Hz (animation frames every 4 ms): the game
  // still advances at most 61 frames a second.
  const fast = await browser.newPage();
  watch(fast);
  await fast.evaluateOnNewDocument(() => {
    window.requestAnimationFrame = (callback) => setTimeout(() => callback(performance.now()), 4);
  });
  await fast.goto(url, { waitUntil: 'load' });
  await fast.waitForFunction(() => document.body.dataset.state === 'ready', { timeout: 30000 });
  await fast.click('#play');
  await sleep(1000);
  const count = () =>
    fast.evaluate(() => ({ frames: Number(document.body.dataset.frames), time: performance.now() }));
  const fastStart = await count();
  await sleep(3000);
  const fastEnd = await count();
  const fastRate = ((fastEnd.frames - fastStart.frames) * 1000) / (fastEnd.time - fastStart.time);
  // Uncapped it would be near 250; the pacing may shift a frame and a half
  // into or out of a window, and the counting one more.
  const fastSeconds = (fastEnd.time - fastStart.time) / 1000;
  assert.ok(
    fastRate <= 61 + 2.5 / fastSeconds,
    `at most 61 frames a second on a fast display: ${fastRate.toFixed(2)}`,
  );
  assert.ok(fastRate >= MIN_FRAMES_PER_SECOND, `frame rate on a fast display ${fastRate.toFixed(1)}`);
  await fast.close();

  step = 'console';
  assert.deepEqual(problems, [], 'console errors');

  console.log(`page loaded and ready: ${loadMs} ms`);
  console.log(`click to first title frame: ${clickToTitleMs.toFixed(0)} ms`);
  console.log(`frame rate in play: ${framesPerSecond.toFixed(2)} frames/s over ${((after.time - before.time) / 1000).toFixed(1)} s`);
  console.log(`frame rate with animation frames every 4 ms: ${fastRate.toFixed(2)} frames/s`);
  console.log(`audio context: ${audio.state}, loudest sample ${audio.loudest.toFixed(3)}`);
  console.log('browser test passed');
} catch (error) {
  console.error(`browser test failed at ${step}: ${error.message}`);
  for (const problem of problems) console.error(problem);
  process.exitCode = 1;
} finally {
  await browser.close();
  fs.rmSync(userDataDir, { recursive: true, force: true });
}
