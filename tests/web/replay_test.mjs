// The page replaying a script in real time (entrybox.html#replay=SCRIPT, or ?replay=): the
// kit's script player gives the keys, on the page's clock, as entrybox --replay does. Its snaps,
// its final screen and its exit code are entrybox-play's for the same script, scripts that end
// where the program does included; the page says it is a replay; a script too long for an
// address's query gets a line that says where it goes instead, and one the runner refuses the
// runner's line.
import assert from 'node:assert/strict';
import {test} from 'node:test';

import {pageUrl} from '../../hosts/web/serve.mjs';
import {browserAndServer, comparePicture, kCanvasNow, playNative, replayUrl,
        runPage} from './browserkit.mjs';

const web = browserAndServer();

// Replays Script at Url's place for it and compares with entrybox-play: exit code, the text
// screen, every snap and the final screen; the replay takes at least the script's time.
async function expectReplayIsTheRunners(script, where, exitCode, leastMs) {
  const started = Date.now();
  const [native, run] = await Promise.all([
    playNative(script), runPage(web.browser, replayUrl(web.server, script, where))]);
  try {
    assert.deepEqual(run.errors, []);
    assert.equal(native.exitCode, exitCode, native.stderr);
    assert.equal(run.exitCode, exitCode);
    assert.equal(run.status, `replay: program ended with exit code ${exitCode}`);
    assert.ok(Date.now() - started >= leastMs, `over in ${Date.now() - started} ms: not in real time`);
    assert.equal(run.trace, undefined, 'a replay is not the test mode');
    assert.deepEqual(run.snaps, [...native.snaps.keys()]);
    for (const [i, snap] of run.snaps.entries()) {
      const result = await comparePicture(run.page, `window.entrybox.snaps[${i}].image`,
                                          native.snaps.get(snap));
      assert.equal(result.differing, 0, `${snap}: first difference at ${result.first}`);
    }
    const end = await comparePicture(run.page, kCanvasNow, native.finalScreen);
    assert.equal(end.differing, 0, `the final screen: first difference at ${end.first}`);
    return run;
  } finally {
    await run.page.close();
  }
}

// Script, where in the address it goes, the exit code, and the least time it takes (ms).
const kCases = [
  ['typed text, a snap closely followed by a key, Escape on the result screen',
   'wait 0\ntype hi\nwait 402\nsnap r/1.png\nwait 0.9\ntype b\nwait 400\nsnap r/2.png\n' +
   'key Enter\nwait 400\nkey Esc\n', '#', 0, 1200],
  ['Enter and Esc at the poll where the script ends', 'wait 0\nkey Enter\nkey Esc\nwait 200\n',
   '?', 0, 200],
  ['Ctrl-Break in the box at the poll where the script ends',
   'wait 0\ntype ab\nwait 500\nkey Ctrl-Break\nwait 106\n', '#', 255, 600],
  ['Esc typed ahead of Enter', 'wait 0\ntype hi\nwait 250\nkey Enter\nkey Esc\nwait 356\n', '#',
   0, 600],
];

for (const [name, script, where, exitCode, leastMs] of kCases) {
  test(`a replay: ${name}`, async () => {
    await expectReplayIsTheRunners(script, where, exitCode, leastMs);
  });
}

test('a replay that runs out says so and ends with 124', async () => {
  const run = await expectReplayIsTheRunners('wait 0\ntype a\nwait 300\n', '#', 124, 300);
  assert.equal(run.text, 'entrybox: the script ended while the program was still running\n');
});

test('a replay says it is one while it runs, and plays no key of the page\'s', async () => {
  const page = await web.browser.newPage();
  try {
    await page.goto(replayUrl(web.server, 'wait 0\ntype a\nwait 1500\nkey Enter\nwait 300\n' +
                                          'key Esc\n'));
    await page.waitForFunction(() => window.entrybox && window.entrybox.firstFrame !== undefined);
    assert.match(await page.$eval('#status', (e) => e.textContent), /^replay of a recorded session/);
    await page.click('#screen');
    await page.keyboard.type('zz');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.entrybox.ended), 0);
    // One click for the script's a, none for the page's keys.
    const tones = await page.evaluate(() => window.entrybox.tones.map((t) => t.hz));
    assert.deepEqual(tones, [100, 0]);
  } finally {
    await page.close();
  }
});

// A recording of 1,500 lines: too long for the server in a query, which then says where it
// goes instead (on a first visit, in a browser context of its own: once the page's service
// worker keeps it, the page comes from there whatever its address), and played whole from the
// fragment.
test('a script too long for a query: a clear line, and the fragment plays it', async () => {
  const script = 'wait 0\ntype a\n' + 'wait 1\n'.repeat(1500) + 'key Enter\nwait 300\nkey Esc\n';
  const context = await web.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const answer = await page.goto(replayUrl(web.server, script, '?'));
    assert.equal(answer.status(), 431);
    assert.match(await page.$eval('#status', (e) => e.textContent),
                 /^entrybox: this address is too long for the server; a long script goes after # /);
  } finally {
    await context.close();
  }
  await expectReplayIsTheRunners(script, '#', 0, 1500);
});

test('a faulty replay script: the runner\'s line and reason on the text screen, exit 2',
     async () => {
  const script = 'wait 0\ntype a\nkey NoSuchKey\n';
  const [native, run] = await Promise.all(
      [playNative(script), runPage(web.browser, replayUrl(web.server, script))]);
  try {
    const [, line, what] = /^entrybox-play: script\.play:(\d+): (.+)\n$/.exec(native.stderr) ?? [];
    assert.ok(line, `entrybox-play said: ${native.stderr}`);
    assert.equal(run.text, `entrybox: replay script line ${line}: ${what}\n`);
    assert.equal(run.exitCode, 2);
    assert.equal(run.status, 'replay: program ended with exit code 2');
    assert.deepEqual(run.errors, []);
  } finally {
    await run.page.close();
  }
});

test('?play= keeps its meaning beside the replay: the exact test mode', async () => {
  const run = await runPage(web.browser, `${pageUrl(web.server)}?play=wait%200%0A` +
                                         'key%20Enter%0Akey%20Esc%0Await%20200%0A');
  try {
    assert.equal(run.exitCode, 0);
    assert.equal(run.status, 'program ended with exit code 0');
    assert.notEqual(run.trace, undefined);
  } finally {
    await run.page.close();
  }
});
