// The page's screen on the real clock: the canvas at the largest whole-number scale of the
// page in device pixels, pixelated and centred, laid out again when the page changes size; in a
// window too small for 640 x 480 CSS pixels, the whole screen at the scale that fills it; and
// Alt+Enter asks for full screen and back (a host shortcut the program never sees). Without a
// touch screen there are no on-screen keys. And how the page comes: its WebAssembly fetched
// once, by the HTML.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {pageUrl} from '../../hosts/web/serve.mjs';
import {browserAndServer, openLive} from './browserkit.mjs';

const web = browserAndServer();

// Where the canvas is, in device pixels.
function canvasBox(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio;
    return {width: box.width * ratio, height: box.height * ratio, left: box.left * ratio,
            top: box.top * ratio, pageWidth: window.innerWidth * ratio,
            pageHeight: window.innerHeight * ratio,
            rendering: getComputedStyle(canvas).imageRendering};
  });
}

test('the canvas takes the largest whole-number scale in device pixels, centred', async () => {
  const {page} = await openLive(web.browser, pageUrl(web.server),
                                {beforeLoad: (page) => page.setViewport({width: 800, height: 600})});
  try {
    // Page size in CSS pixels, device pixel ratio, the scale.
    for (const [width, height, ratio, scale] of [
             [800, 600, 1, 1], [1400, 1000, 2, 4], [1000, 800, 1.5, 2], [1920, 1080, 1, 2],
             [1300, 980, 1, 2], [1280, 960, 1, 2], [1279, 960, 1, 1], [700, 500, 3, 3]]) {
      await page.setViewport({width, height, deviceScaleFactor: ratio});
      await page.waitForFunction(
          (w) => Math.abs(parseFloat(document.getElementById('screen').style.width) - w) < 0.01,
          {}, 640 * scale / ratio);
      const box = await canvasBox(page);
      const name = `${width} x ${height} at ${ratio}`;
      assert.ok(Math.abs(box.width - 640 * scale) < 0.5, `${name}: width ${box.width}`);
      assert.ok(Math.abs(box.height - 480 * scale) < 0.5, `${name}: height ${box.height}`);
      assert.ok(Math.abs(box.left - (box.pageWidth - box.width) / 2) <= ratio, `${name}: left`);
      assert.ok(Math.abs(box.top - (box.pageHeight - box.height) / 2) <= ratio, `${name}: top`);
      assert.equal(box.rendering, 'pixelated');
    }
  } finally {
    await page.close();
  }
});

test('below 640 x 480 CSS pixels the whole screen fills the page, with no keys shown', async () => {
  const {page} = await openLive(web.browser, pageUrl(web.server),
                                {beforeLoad: (page) => page.setViewport({width: 800, height: 600})});
  try {
    // Page size in CSS pixels and device pixel ratio.
    for (const [width, height, ratio] of [[500, 400, 1], [600, 900, 2], [639, 480, 1.5],
                                          [800, 300, 1], [320, 240, 3]]) {
      await page.setViewport({width, height, deviceScaleFactor: ratio});
      const fill = Math.min(width, height * 4 / 3);
      await page.waitForFunction(
          (w) => Math.abs(parseFloat(document.getElementById('screen').style.width) - w) < 1,
          {}, fill);
      const box = await canvasBox(page);
      const name = `${width} x ${height} at ${ratio}`;
      assert.ok(box.width <= box.pageWidth + 0.5 && box.height <= box.pageHeight + 0.5, name);
      assert.ok(box.width >= fill * ratio - 1, `${name}: width ${box.width}`);
      assert.ok(Math.abs(box.width * 3 - box.height * 4) <= 4, `${name}: not 4:3`);
      assert.ok(Math.abs(box.left - (box.pageWidth - box.width) / 2) <= ratio, `${name}: left`);
      assert.ok(Math.abs(box.top - (box.pageHeight - box.height) / 2) <= ratio, `${name}: top`);
      assert.equal(box.rendering, 'pixelated');
    }
    assert.equal(await page.$eval('#controls', (e) => getComputedStyle(e).display), 'none');
  } finally {
    await page.close();
  }
});

test('Alt+Enter asks for full screen and back; the program sees no key', async () => {
  const {page} = await openLive(web.browser, pageUrl(web.server));
  try {
    await page.click('#screen');
    await page.keyboard.down('Alt');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.fullscreenElement === null);
    await page.keyboard.up('Alt');
    // Enter alone would have closed the box; Escape now is Escape in the box, not the end. The
    // program takes keys in order: the click of an A typed after it (a tone and its stop) shows
    // that Escape went to the box and made no sound.
    await page.keyboard.press('Escape');
    await page.keyboard.press('KeyA');
    await page.waitForFunction(
        () => window.entrybox.tones.length >= 2 || window.entrybox.exitCode !== undefined);
    assert.equal(await page.evaluate(() => window.entrybox.exitCode), undefined);
    assert.deepEqual(await page.evaluate(() => window.entrybox.tones.map((t) => t.hz)), [100, 0]);
  } finally {
    await page.close();
  }
});

test('the HTML starts the one fetch of the WebAssembly, which the script takes up', async () => {
  // A preload the script did not take up would show as a second request, made by the script.
  const requests = [];
  const {page, errors} = await openLive(web.browser, pageUrl(web.server), {beforeLoad: (page) => {
    page.on('request', (request) => requests.push(request));
  }});
  try {
    const wasm = requests.filter((request) => request.url().endsWith('/entrybox.wasm'));
    assert.deepEqual(wasm.map((request) => request.initiator()?.type), ['parser']);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});
