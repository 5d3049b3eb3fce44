// The page as a phone or a tablet meets it (Chromium's device emulation: the screen's size and
// pixel ratio, touch, a coarse pointer), on the real clock: the whole screen fits the viewport
// in either orientation and fills it, the on-screen keys beside it; a tap focuses the editable
// element over the screen, and text sent as a soft keyboard sends it (CDP Input.insertText) or
// composed by an input method types into the box, as entrybox-play's keys for the same text
// do; the on-screen Enter, Backspace, Esc and Ctrl-Break give the screens and exit codes of
// those keys; a paste longer than the type-ahead buffer arrives whole, what the code page lacks
// said on the status line; and Chromium's accessibility tree holds what the screen says, and
// the text screen's lines at the end.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {pageUrl} from '../../hosts/web/serve.mjs';
import {browserAndServer, openLive, playNative, runPage, testModeUrl,
        waitForPicture} from './browserkit.mjs';

const web = browserAndServer();

const kPhone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};

// Opens the page in a new page emulating Viewport (a phone unless given).
function openDevice(viewport = kPhone) {
  return openLive(web.browser, pageUrl(web.server), {beforeLoad: (page) => page.setViewport(viewport)});
}

// Where the canvas and the on-screen keys are, in CSS pixels, and the viewport's size.
function layout(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
              height: r.height};
    };
    return {
      screen: box(document.getElementById('screen')),
      keys: box(document.getElementById('keys')),
      buttons: [...document.querySelectorAll('#controls button')]
          .filter((b) => !b.hidden).map(box),
      width: window.innerWidth,
      height: window.innerHeight,
      rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
    };
  });
}

function overlap(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Taps the on-screen key named Label.
async function tapKey(page, label) {
  const buttons = await page.$$('#controls button');
  for (const button of buttons) {
    if (await button.evaluate((b) => b.textContent) === label) {
      await button.tap();
      return;
    }
  }
  throw new Error(`no on-screen key ${label}`);
}

// Sends Text as a soft keyboard does, without key events.
async function softKeyboard(page, text) {
  const session = await page.createCDPSession();
  await session.send('Input.insertText', {text});
  await session.detach();
}

// Composes Steps with an input method, then commits the last of them.
async function compose(page, steps) {
  const session = await page.createCDPSession();
  for (const text of steps) {
    await session.send('Input.imeSetComposition', {text, selectionStart: text.length,
                                                   selectionEnd: text.length});
  }
  await session.send('Input.insertText', {text: steps[steps.length - 1]});
  await session.detach();
}

// Every name in the page's accessibility tree, in order.
async function accessibleNames(page) {
  const names = [];
  const walk = (node) => {
    if (node.name) names.push(node.name);
    for (const child of node.children || []) walk(child);
  };
  walk(await page.accessibility.snapshot({interestingOnly: false}));
  return names;
}

// Waits until the accessibility tree holds each of Names.
async function waitForNames(page, wanted) {
  const end = Date.now() + 10000;
  for (;;) {
    const names = await accessibleNames(page);
    const missing = wanted.filter((name) => !names.includes(name));
    if (missing.length === 0) return;
    if (Date.now() > end) assert.fail(`not in the accessibility tree: ${missing}; it holds ${names}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

test('on phones and tablets in either orientation the whole screen fills the viewport', async () => {
  const {page, errors} = await openDevice();
  try {
    // Width, height and pixel ratio, each turned.
    for (const [width, height, ratio] of [[390, 844, 3], [844, 390, 3], [768, 1024, 2],
                                          [1024, 768, 2], [360, 640, 2]]) {
      await page.setViewport({width, height, deviceScaleFactor: ratio, isMobile: true,
                              hasTouch: true});
      const name = `${width} x ${height} at ${ratio}`;
      // It fits again after each change.
      await page.waitForFunction((w, h) => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return window.innerWidth === w && window.innerHeight === h && box.right <= w + 0.01 &&
               box.bottom <= h + 0.01 && box.width >= 0.85 * Math.min(w, h * 4 / 3);
      }, {}, width, height);
      const l = await layout(page);
      assert.ok(l.screen.left >= 0 && l.screen.top >= 0, `${name}: ${JSON.stringify(l.screen)}`);
      assert.ok(l.screen.right <= l.width + 0.01 && l.screen.bottom <= l.height + 0.01, name);
      assert.ok(Math.abs(l.screen.width * 3 - l.screen.height * 4) < 3 * 4 / ratio,
                `${name}: ${l.screen.width} x ${l.screen.height} is not 4:3`);
      if (height > width) {
        assert.ok(l.screen.width >= 0.9 * l.width, `${name}: ${l.screen.width} wide`);
      } else {
        assert.ok(l.screen.height >= 0.9 * l.height || l.screen.width >= 0.9 * l.width,
                  `${name}: ${l.screen.width} x ${l.screen.height}`);
      }
      assert.deepEqual(l.keys, l.screen, `${name}: the editable element covers the screen`);
      assert.equal(l.rendering, 'pixelated');
      assert.equal(l.buttons.length, 5, name);
      for (const button of l.buttons) {
        assert.ok(button.left >= 0 && button.top >= 0 && button.right <= l.width + 0.01 &&
                  button.bottom <= l.height + 0.01, `${name}: a key off the page`);
        assert.ok(!overlap(button, l.screen), `${name}: a key over the screen`);
        assert.ok(button.width >= 44 && button.height >= 44, `${name}: a key too small to tap`);
      }
    }
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('a tap, a soft keyboard\'s text and composed text type into the box as keys do', async () => {
  const native = await playNative(
      'wait 0\ntype hello\ncode 129 0\ncode 130 0\nkey Enter\nwait 3000\nsnap result.png\n');
  const {page, errors} = await openDevice();
  try {
    await page.evaluate(() => document.activeElement.blur());
    await page.tap('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    await softKeyboard(page, 'hello');
    await compose(page, ['u', '\u00fc']);
    await compose(page, ['e', '\u00e9']);
    await waitForNames(page, ['HELLO\u00fc\u00e9', 'TYP FILENAME .......']);
    await tapKey(page, 'Enter');
    const result = await waitForPicture(page, native.snaps.get('result.png'));
    assert.equal(result.differing, 0, `first difference at ${result.first}`);
    await waitForNames(page, ['String is : HELLO\u00fc\u00e9', 'Escape is stop demo']);
    // The keys never took the focus, so a soft keyboard stays open.
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keys');
    assert.equal(await page.$eval('#keys', (e) => e.value), '');
    await tapKey(page, 'Esc');
    assert.equal(await page.evaluate(() => window.entrybox.ended), 0);
    await waitForNames(page, ['program ended with exit code 0']);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('the on-screen Backspace and Esc are those keys in the box, Enter and Esc end it', async () => {
  const native = await playNative(
      'wait 0\ntype abc\nkey Backspace\nkey Esc\ntype d\nwait 2000\nsnap typed.png\n' +
      'key Backspace\nkey Enter\nwait 2000\nsnap result.png\n');
  const {page, errors} = await openDevice();
  try {
    await page.tap('#screen');
    await softKeyboard(page, 'abc');
    await tapKey(page, 'Backspace');
    await tapKey(page, 'Esc');
    await softKeyboard(page, 'd');
    let result = await waitForPicture(page, native.snaps.get('typed.png'));
    assert.equal(result.differing, 0, `typed: first difference at ${result.first}`);
    // A soft keyboard's own Backspace and Enter come as edits, not keys.
    await page.$eval('#keys', (keys) => {
      for (const inputType of ['deleteContentBackward', 'insertLineBreak']) {
        keys.dispatchEvent(new InputEvent('beforeinput', {inputType, cancelable: true}));
      }
    });
    result = await waitForPicture(page, native.snaps.get('result.png'));
    assert.equal(result.differing, 0, `result: first difference at ${result.first}`);
    await tapKey(page, 'Esc');
    assert.equal(await page.evaluate(() => window.entrybox.ended), 0);
    assert.deepEqual(await page.evaluate(() => window.entrybox.tones.filter((t) => t.hz < 0)), []);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('the on-screen Ctrl-Break ends the program with 255 and the caret C', async () => {
  const {page, errors} = await openDevice();
  try {
    await page.tap('#screen');
    // Typed text still waiting to go in does not hold the break back.
    await softKeyboard(page, 'abcdefghijklmnopqrstuvwxyz');
    await tapKey(page, 'Ctrl-Break');
    assert.equal(await page.evaluate(() => window.entrybox.ended), 255);
    assert.equal(await page.$eval('#status', (e) => e.textContent),
                 'program ended with exit code 255');
    await waitForNames(page, ['^C', 'TYP FILENAME .......']);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('the full-screen key asks for full screen and back', async () => {
  const {page, errors} = await openDevice();
  try {
    await tapKey(page, 'Full screen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await tapKey(page, 'Full screen');
    await page.waitForFunction(() => document.fullscreenElement === null);
    assert.equal(await page.evaluate(() => window.entrybox.exitCode), undefined);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('a paste longer than the type-ahead buffer arrives whole, without a beep', async () => {
  const text = 'the quick brown fox jumps over';  // 30 characters, the buffer holds 15
  const native = await playNative(
      `wait 0\npace 200\ntype ${text}\nwait 400\nkey Enter\nwait 2000\nsnap result.png\n`);
  // On the desktop, where Shift+Insert pastes as a browser does (Ctrl+V is the program's).
  const {page, errors} = await openLive(web.browser, pageUrl(web.server));
  try {
    await web.browser.defaultBrowserContext().overridePermissions(
        pageUrl(web.server), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
    await page.click('#screen');
    await page.evaluate((t) => navigator.clipboard.writeText(t), `${text}\u20ac\n`);
    await page.keyboard.down('Shift');
    await page.keyboard.press('Insert');
    await page.keyboard.up('Shift');
    await page.waitForFunction(() => document.getElementById('status').textContent ===
                               '1 pasted character is not in code page 437 and was skipped');
    const result = await waitForPicture(page, native.snaps.get('result.png'), 20000);
    assert.equal(result.differing, 0, `first difference at ${result.first}`);
    const tones = await page.evaluate(() => window.entrybox.tones.map((t) => t.hz));
    assert.equal(tones.filter((hz) => hz === 100).length, text.length);
    assert.equal(tones.filter((hz) => hz < 0).length, 0, 'a beep: the buffer overflowed');
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('the text screen\'s lines are in the accessibility tree at the end', async () => {
  const run = await runPage(web.browser,
                            testModeUrl(web.server, 'wait 0\nwait 100\n', 'EGAVGA.BGI'));
  try {
    assert.equal(run.exitCode, 1);
    const names = (await accessibleNames(run.page)).join('\n');
    assert.ok(names.includes('BGI Error: Graphics not initialized (use InitGraph)'), names);
    assert.ok(names.includes('program ended with exit code 1'), names);
    assert.deepEqual(run.errors, []);
  } finally {
    await run.page.close();
  }
});
