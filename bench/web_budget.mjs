// The page's budgets, measured in Debian's Chromium and printed beside their limits: the
// transfer (every file of the page gzipped, those of the first frame and with them the web
// app's manifest, icons and service worker, and what the page's server sent the browser), the
// first frame after navigation against the same browser showing a static page with that frame
// as a PNG (medians of 41 navigations each, taken in turns in one run after one of each), and
// the main thread's share while the cursor blinks.
//
//   node bench/web_budget.mjs [BUILD] [--quick]
//
// After tools/dev web or tools/dev test; the places default to BUILD (build/) and BUILD-web/
// (tests/web/browserkit.mjs's variables still move them). --quick takes one navigation of each
// and one second of blinking, which is how CI keeps it working.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const args = process.argv.slice(2);
if (args.some((arg) => arg.startsWith('-') && arg !== '--quick') ||
    args.filter((arg) => arg !== '--quick').length > 1) {
  console.error('usage: node bench/web_budget.mjs [BUILD] [--quick]');
  process.exit(2);
}
const quick = args.includes('--quick');
const build = path.resolve(args.find((arg) => arg !== '--quick') ?? path.join(top, 'build'));
process.env.ENTRYBOX_WEB_DIR ??= `${build}-web`;
process.env.ENTRYBOX_PLAY ??= path.join(build, 'entrybox-play');
process.env.ENTRYBOX_DATA_DIR ??= build;

const {launchBrowser, playNative, servePage} = await import('../tests/web/browserkit.mjs');
const {pageUrl, serve} = await import('../hosts/web/serve.mjs');

const kRuns = quick ? 1 : 41;
const kIdleSeconds = quick ? 1 : 5;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function verdict(ok) {
  return ok ? 'within budget' : 'OVER BUDGET';
}

// ---- Transfer ----------------------------------------------------------------------------

const webDir = process.env.ENTRYBOX_WEB_DIR;
// What the first frame needs, and what makes the page a web app besides: the manifest and its
// icons (read when the page is installed) and the service worker (fetched after the first frame).
const kFirstFrameFiles = ['entrybox.html', 'entrybox.js', 'entrybox.wasm'];
const kWebAppFiles = ['entrybox.webmanifest', 'entrybox-sw.js', 'entrybox-48.png',
                      'entrybox-64.png', 'entrybox-128.png', 'entrybox-256.png'];
let firstFrameTotal = 0;
let total = 0;
console.log('transfer (gzip -9):');
for (const file of [...kFirstFrameFiles, ...kWebAppFiles]) {
  const bytes = fs.readFileSync(path.join(webDir, file));
  const gzipped = zlib.gzipSync(bytes, {level: 9}).length;
  total += gzipped;
  if (kFirstFrameFiles.includes(file)) firstFrameTotal += gzipped;
  console.log(`  ${file.padEnd(20)} ${String(bytes.length).padStart(8)} B  ${String(gzipped).padStart(7)} B gzipped`);
}
console.log(`  the first frame's files ${(firstFrameTotal / 1024).toFixed(1)} KiB gzipped; ` +
            `budget 64 KiB: ${verdict(firstFrameTotal <= 64 * 1024)}`);
console.log(`  with the web app's files ${(total / 1024).toFixed(1)} KiB gzipped; ` +
            `budget 100 KiB: ${verdict(total <= 100 * 1024)}`);
let fileTotal = 0;
for (const file of ['entrybox-file.html', 'entrybox-file.js']) {
  fileTotal += zlib.gzipSync(fs.readFileSync(path.join(webDir, file)), {level: 9}).length;
}
console.log(`  the page in two files (entrybox-file.html, for file://): ` +
            `${(fileTotal / 1024).toFixed(1)} KiB gzipped`);

// ---- First frame -------------------------------------------------------------------------

// The static page: the first snap as a PNG, its time the first animation frame after it loaded.
const native = await playNative('wait 0\nsnap first.png\n');
const staticDir = fs.mkdtempSync(path.join(os.tmpdir(), 'entrybox-static-'));
fs.writeFileSync(path.join(staticDir, 'first.png'), native.snaps.get('first.png'));
fs.writeFileSync(path.join(staticDir, 'entrybox.html'),
                 '<!doctype html><meta charset="utf-8"><link rel="icon" href="data:,">' +
                 '<body style="margin:0;background:#000">' +
                 '<img src="first.png" width="640" height="480" onload="requestAnimationFrame(' +
                 '() => window.firstPaint = performance.now())">');

// The static page's server serves its two files.
const [browser, pageServer, staticServer] = await Promise.all(
    [launchBrowser(), servePage(), serve(staticDir, 0, ['entrybox.html', 'first.png'])]);
const page = await browser.newPage();
// The page's time: the first animation frame after its first frame went onto the canvas.
await page.evaluateOnNewDocument(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    put.apply(this, args);
    if (!window.firstPut) {
      window.firstPut = true;
      requestAnimationFrame(() => { window.firstPaint = performance.now(); });
    }
  };
});

async function firstPaint(url) {
  await page.goto(url);
  await page.waitForFunction(() => window.firstPaint !== undefined);
  return page.evaluate(() => window.firstPaint);
}

// What went over the wire for the first navigation of the page, which also makes the server
// compress each file (it does so on a file's first request); the static page once too, so that
// both are timed from their second navigation on.
const encodings = new Map();
const noteEncoding = (response) => {
  encodings.set(new URL(response.url()).pathname, response.headers()['content-encoding'] ?? 'none');
};
page.on('response', noteEncoding);
await firstPaint(pageUrl(pageServer));
page.off('response', noteEncoding);
const wire = await page.evaluate(() => [...performance.getEntriesByType('navigation'),
                                        ...performance.getEntriesByType('resource')]
    .map((e) => ({path: new URL(e.name).pathname, sent: e.transferSize, body: e.decodedBodySize})));
let sent = 0;
console.log('over the wire from hosts/web/serve.mjs (headers included):');
for (const {path: file, sent: bytes, body} of wire) {
  sent += bytes;
  console.log(`  ${file.padEnd(15)} ${String(body).padStart(8)} B  ` +
              `${String(bytes).padStart(7)} B sent, Content-Encoding ${encodings.get(file)}`);
}
console.log(`  total ${(sent / 1024).toFixed(1)} KiB`);
await firstPaint(pageUrl(staticServer));

const pageTimes = [];
const staticTimes = [];
for (let i = 0; i < kRuns; ++i) {
  pageTimes.push(await firstPaint(pageUrl(pageServer)));
  staticTimes.push(await firstPaint(pageUrl(staticServer)));
}
const ratio = median(pageTimes) / median(staticTimes);
console.log(`first frame after navigation (median of ${kRuns}):`);
console.log(`  the page         ${median(pageTimes).toFixed(1)} ms (${Math.min(...pageTimes).toFixed(1)} to ${Math.max(...pageTimes).toFixed(1)})`);
console.log(`  static PNG page  ${median(staticTimes).toFixed(1)} ms (${Math.min(...staticTimes).toFixed(1)} to ${Math.max(...staticTimes).toFixed(1)})`);
console.log(`  ratio ${ratio.toFixed(2)}; budget 1.2: ${verdict(ratio <= 1.2)}`);

// ---- Idle blink --------------------------------------------------------------------------

await page.goto(pageUrl(pageServer));
await page.waitForFunction(() => window.firstPaint !== undefined);
await new Promise((resolve) => setTimeout(resolve, 1000));
const session = await page.createCDPSession();
await session.send('Performance.enable', {timeDomain: 'timeTicks'});
const metric = async () => {
  const {metrics} = await session.send('Performance.getMetrics');
  const value = (name) => metrics.find((m) => m.name === name).value;
  return {task: value('TaskDuration'), at: value('Timestamp')};
};
const before = await metric();
await new Promise((resolve) => setTimeout(resolve, kIdleSeconds * 1000));
const after = await metric();
const share = (after.task - before.task) / (after.at - before.at) * 100;
console.log(`idle blink: the main thread busy ${share.toFixed(2)} % of ${kIdleSeconds} s; ` +
            `budget 3 %: ${verdict(share <= 3)}`);

await browser.close();
pageServer.close();
staticServer.close();
fs.rmSync(staticDir, {recursive: true, force: true});
