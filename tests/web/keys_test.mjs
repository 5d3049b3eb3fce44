// The page on the real clock with real key events from the browser: the first frame is
// entrybox-play's first snap, typed keys reach the program through the PC keyboard rules (also
// characters that only a layout makes), the page keeps the keys the program takes, each click
// lasts 3 ms on the program's clock, Escape ends it with 0 and Ctrl+Pause with 255.
import assert from 'node:assert/strict';
import path from 'node:path';
import {test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {pageUrl} from '../../hosts/web/serve.mjs';
import {browserAndServer, comparePicture, openLive, place, playNative, waitForPicture,
        writeAtomically} from './browserkit.mjs';

const web = browserAndServer();

// Opens the page (at Url) on the real clock, waits for its first frame and clicks the screen. The page
// keeps its first frame (window.firstImage) and records, for every key-down, whether it was
// kept from the page.
async function openPage(url = pageUrl(web.server)) {
  const {page, errors} = await openLive(web.browser, url, {beforeLoad: async (page) => {
    await page.evaluateOnNewDocument(() => {
      window.keptKeys = [];
      window.addEventListener('keydown', (e) => window.keptKeys.push([e.code, e.defaultPrevented]));
      // What the page hands Web Audio: each piece's start and samples that are not silent.
      window.audioPieces = [];
      const start = AudioBufferSourceNode.prototype.start;
      AudioBufferSourceNode.prototype.start = function(when, ...rest) {
        const data = this.buffer.getChannelData(0);
        window.audioPieces.push({when, length: data.length, rate: this.buffer.sampleRate,
                                 sounding: data.filter((v) => v !== 0).length});
        return start.call(this, when, ...rest);
      };
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function(...args) {
        put.apply(this, args);
        if (!window.firstImage) window.firstImage = this.getImageData(0, 0, 640, 480);
      };
    });
    await page.bringToFront();
  }});
  await page.click('#screen');
  return {page, errors};
}

// Types one character that the keyboard's layout makes on the key Code, as the browser gets it.
async function typeLayoutText(page, code, text) {
  const session = await page.createCDPSession();
  await session.send('Input.dispatchKeyEvent', {type: 'keyDown', code, key: text, text});
  await session.send('Input.dispatchKeyEvent', {type: 'keyUp', code, key: text});
  await session.detach();
}

test('the first frame is entrybox-play\'s first snap', async () => {
  const [native, {page, errors}] = await Promise.all([
    playNative('wait 0\nsnap first.png\n'), openPage()]);
  try {
    const result = await comparePicture(page, 'window.firstImage', native.snaps.get('first.png'));
    assert.equal(result.differing, 0, `first difference at ${result.first}`);
    // The keys land on the textarea over the canvas.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('typed HELLO, Enter and Escape: the result screen, 3 ms clicks, exit 0', async () => {
  // The runner takes a key a blink (200 ms), as the page does: the result screen after 2 s.
  const native = await playNative('wait 0\ntype hello\nkey Enter\nwait 2000\nsnap result.png\n');
  const {page, errors} = await openPage();
  try {
    await page.keyboard.type('hello');
    await page.keyboard.press('Enter');
    const result = await waitForPicture(page, native.snaps.get('result.png'));
    assert.equal(result.differing, 0, `first difference at ${result.first}`);
    // The screenshot for a person to look at.
    const shot = process.env.ENTRYBOX_SCREENSHOT;
    if (shot) writeAtomically(shot, await page.screenshot());
    await page.keyboard.press('Space');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.entrybox.ended), 0);
    assert.equal(await page.$eval('#status', (e) => e.textContent),
                 'program ended with exit code 0');

    // Every key the program took was kept from the page (no scrolling, no page actions).
    const kept = await page.evaluate(() => window.keptKeys);
    assert.deepEqual(kept.filter(([, prevented]) => !prevented), []);
    assert.equal(kept.length, 9);

    // One click for each of the five letters, each 3 ms on the program's clock: exactly, for the
    // clock counts a sleep as asked and none of the time the program runs between its waits. The
    // page's thread may be kept from the program between the tone and its stop (another
    // process given the processor, a garbage collection) for as long as a busy machine likes,
    // which a bound on real time would have to allow for; the program's clock does not see it.
    const tones = await page.evaluate(() => window.entrybox.tones);
    assert.deepEqual(tones.map((t) => t.hz), [100, 0, 100, 0, 100, 0, 100, 0, 100, 0]);
    for (let i = 0; i < tones.length; i += 2) {
      const ms = tones[i + 1].ms - tones[i].ms;
      assert.ok(Math.abs(ms - 3) < 1e-9, `click ${i / 2 + 1} lasted ${ms} ms: ${JSON.stringify(tones)}`);
    }

    // The speaker: the clicks in the pieces handed to Web Audio, as long as on the program's
    // clock (the wave's smoothing adds a sample or two to each edge).
    const pieces = await page.evaluate(() => window.audioPieces);
    assert.ok(pieces.length > 0);
    const rate = pieces[0].rate;
    const sounding = pieces.reduce((sum, p) => sum + p.sounding, 0);
    let clicks = 0;
    for (let i = 0; i < tones.length; i += 2) clicks += (tones[i + 1].ms - tones[i].ms) / 1000 * rate;
    assert.ok(Math.abs(sounding - clicks) <= 5 * 4,
              `${sounding} samples sounding for clicks of ${clicks.toFixed(1)} samples at ${rate} Hz`);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('e acute and u umlaut from the layout, the way entrybox-play enters code 130 and 129',
     async () => {
  const native = await playNative(
      'wait 0\ncode 130 3\ncode 129 26\nkey Enter\nwait 2000\nsnap result.png\n');
  const {page, errors} = await openPage();
  try {
    await typeLayoutText(page, 'Digit2', 'é');
    await typeLayoutText(page, 'BracketLeft', 'ü');
    await page.keyboard.press('Enter');
    const result = await waitForPicture(page, native.snaps.get('result.png'));
    assert.equal(result.differing, 0, `first difference at ${result.first}`);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('Ctrl+Pause is Ctrl-Break: exit 255', async () => {
  const {page, errors} = await openPage();
  try {
    await page.keyboard.down('Control');
    await page.keyboard.press('Pause');
    await page.keyboard.up('Control');
    assert.equal(await page.evaluate(() => window.entrybox.ended), 255);
    assert.equal(await page.$eval('#status', (e) => e.textContent),
                 'program ended with exit code 255');
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('the page in two files opens from a folder, without a server', async () => {
  const file = path.join(place('ENTRYBOX_WEB_DIR'), 'entrybox-file.html');
  const [native, {page, errors}] = await Promise.all([
    playNative('wait 0\nsnap first.png\n'), openPage(pathToFileURL(file).href)]);
  try {
    const result = await comparePicture(page, 'window.firstImage', native.snaps.get('first.png'));
    assert.equal(result.differing, 0, `first difference at ${result.first}`);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.entrybox.ended), 0);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});
