// The page in its exact test mode, on the runner's virtual clock: every snap of a script is the
// same picture, pixel for pixel, as entrybox-play's snap of that script, and the exit code, the
// text screen and the trace (every event at its virtual time) are the same too.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {browserAndServer, comparePicture, playNative, runPage, testModeUrl} from './browserkit.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const hello = fs.readFileSync(path.join(here, '../../demo/hello.play'), 'utf8');

// Script name, script, the data file left out, and what the run must end with.
const kCases = [
  ['demo/hello.play', hello, null, 0],
  ['Backspace takes characters out again',
   'wait 0\ntype hello\nwait 800\nkey Backspace\nkey Backspace\nwait 500\nsnap bs/1.png\n' +
   'type p\nkey Enter\nwait 800\nsnap bs/2.png\nkey Esc\nwait 100\n', null, 0],
  ['the 40-character limit',
   'wait 0\ntype abcdefghijklmnopqrstuvwxyz0123456789\nwait 4000\n' +
   'type ABCDE\nwait 1000\nsnap limit/1.png\nkey Enter\nwait 500\nsnap limit/2.png\n' +
   'key Esc\nwait 100\n', null, 0],
  ['a two-code key (F1, then Left) and the text after it',
   'wait 0\ntype a\nkey F1\nkey Left\ntype b\nwait 1000\nsnap two/1.png\nkey Enter\n' +
   'wait 500\nsnap two/2.png\nkey Esc\nwait 100\n', null, 0],
  ['e acute and u umlaut as the layout enters them',
   'wait 0\ncode 130 3\ncode 129 26\nwait 600\nsnap cp437/1.png\nkey Enter\nwait 500\n' +
   'snap cp437/2.png\nkey Esc\nwait 100\n', null, 0],
  ['Ctrl-Break ends the program with 255',
   'wait 0\ntype ab\nwait 500\nkey Ctrl-Break\nwait 300\nsnap break/1.png\nwait 100\n', null, 255],
  ['a missing driver: the BGI line and exit 1', 'wait 0\nsnap nodriver/1.png\nwait 100\n',
   'EGAVGA.BGI', 1],
];

const web = browserAndServer();

for (const [name, script, without, exitCode] of kCases) {
  test(name, async () => {
    const [native, run] = await Promise.all([
      playNative(script, without),
      runPage(web.browser, testModeUrl(web.server, script, without)),
    ]);
    try {
      assert.deepEqual(run.errors, []);
      assert.equal(native.exitCode, exitCode, `entrybox-play: ${native.stdout}`);
      assert.equal(run.exitCode, exitCode);
      assert.equal(run.status, `program ended with exit code ${exitCode}`);
      assert.equal(run.text, native.stdout);
      assert.equal(run.trace, native.trace);
      assert.deepEqual(run.snaps, [...native.snaps.keys()]);
      for (const [i, snap] of run.snaps.entries()) {
        const result = await comparePicture(run.page, `window.entrybox.snaps[${i}].image`,
                                            native.snaps.get(snap));
        assert.equal(result.differing, 0, `${snap}: first difference at ${result.first}`);
      }
    } finally {
      await run.page.close();
    }
  });
}

test('a faulty script: the line and what is wrong on the text screen, exit 2 as the runner', async () => {
  const script = 'wait 0\nkey NoSuchKey\n';
  const [native, run] = await Promise.all([playNative(script), runPage(web.browser, testModeUrl(web.server, script))]);
  try {
    assert.equal(native.exitCode, 2);
    assert.equal(run.exitCode, 2);
    assert.match(run.text, /^entrybox: test script line 2: .+\n$/);
    assert.deepEqual(run.snaps, []);
  } finally {
    await run.page.close();
  }
});
