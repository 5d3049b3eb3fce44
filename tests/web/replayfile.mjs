// The page replaying a script file, for the window's suite, which records a session in the
// window and replays it on every host: node replayfile.mjs SCRIPT OUT serves the page, replays
// SCRIPT in Chromium in real time (entrybox.html#replay=...), writes the canvas it ended with to
// OUT as 640 x 480 RGB bytes, row by row, and prints "exit CODE" and the page's status line.
// It takes its places from the environment as the page's tests do (browserkit.mjs).
import fs from 'node:fs';

import {kCanvasNow, launchBrowser, replayUrl, servePage, writeAtomically} from './browserkit.mjs';

const [scriptPath, out] = process.argv.slice(2);
if (!scriptPath || !out) {
  console.error('usage: node replayfile.mjs SCRIPT OUT');
  process.exit(2);
}
const script = fs.readFileSync(scriptPath);
const [browser, server] = await Promise.all([launchBrowser(), servePage()]);
try {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(replayUrl(server, script));
  await page.waitForFunction(() => window.entrybox && window.entrybox.exitCode !== undefined,
                             {timeout: 120000});
  const [code, status, rgb] = await page.evaluate((expression) => {
    const rgba = (0, eval)(expression).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 4) {
      text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
    }
    return [window.entrybox.exitCode, document.getElementById('status').textContent, btoa(text)];
  }, kCanvasNow);
  writeAtomically(out, Buffer.from(rgb, 'base64'));
  console.log(`exit ${code}\n${status}`);
  for (const error of errors) console.error(error);
} finally {
  await browser.close();
  server.close();
}
