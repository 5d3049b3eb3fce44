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
  // Scripts whose last moment is where the program ends: what is due then all happens first.
  ['Enter and Esc at a poll where the script ends', 'wait 0\nkey Enter\nkey Esc\nwait 200\n',
   null, 0],
  ['Ctrl-Break in the box, the script ending at the poll that sees it',
   'wait 0\ntype ab\nwait 500\nkey Ctrl-Break\nwait 106\n', null, 255],
  ['Esc on the result screen as the last step',
   'wait 0\nkey Enter\nwait 500\nsnap end/1.png\nkey Esc\n', null, 0],
  ['Esc typed ahead of Enter', 'wait 0\ntype hi\nwait 250\nkey Enter\nkey Esc\nwait 356\n',
   null, 0],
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

// Scripts the runner refuses at a line, saying what is wrong there: an unknown key, and bytes
// that are not printable ASCII, which the page reads from its address as the runner reads them
// from the file (a NUL, a byte that is no UTF-8, é in UTF-8, a CR inside a line after a line
// that ends in CR LF, DEL).
const kRefused = [
  ['an unknown key', 'wait 0\nkey NoSuchKey\n'],
  ['a NUL', Buffer.from('wait 0\ntype ab\0cd\nwait 100\n', 'latin1')],
  ['a byte that is no UTF-8', Buffer.from('wait 0\n# caf\xff\nwait 100\n', 'latin1')],
  ['e acute in UTF-8', 'wait 0\ntype caf\u00e9\n'],
  ['a CR inside a line', 'wait 0\r\ntype a\rb\n'],
  ['DEL', 'wait 0\ntype a\x7f\n'],
];

for (const [name, script] of kRefused) {
  test(`a faulty script (${name}): the runner's line on the text screen, exit 2`, async () => {
    const [native, run] = await Promise.all(
        [playNative(script), runPage(web.browser, testModeUrl(web.server, script))]);
    try {
      const refusal = /^entrybox-play: script\.play:(\d+): (.+)\n$/;
      const [, line, what] = refusal.exec(native.stderr) ?? [];
      assert.equal(native.exitCode, 2, native.stderr);
      assert.ok(line, `entrybox-play said: ${native.stderr}`);
      assert.deepEqual(run.errors, []);
      assert.equal(run.text, `entrybox: test script line ${line}: ${what}\n`);
      assert.equal(run.exitCode, 2);
      assert.equal(run.status, 'program ended with exit code 2');
      // Refused before the program starts: no trace, no snap, nothing written.
      assert.equal(native.stdout, '');
      assert.equal(native.trace, null);
      assert.equal(run.trace, undefined);
      assert.deepEqual(run.snaps, []);
    } finally {
      await run.page.close();
    }
  });
}
