// What the page's tests share: Debian's Chromium through puppeteer-core, the page served on a
// random local port, entrybox-play run on the same script for the pictures to compare with, and
// the comparison itself, done in the page (the browser decodes the PNG).
//
// The tests take their places from the environment (CTest sets them):
//   ENTRYBOX_WEB_DIR    the page's build (entrybox.html, entrybox.js, entrybox.wasm)
//   ENTRYBOX_PLAY       the entrybox-play executable
//   ENTRYBOX_DATA_DIR   where EGAVGA.BGI and LITT.CHR are
//   ENTRYBOX_CHROMIUM   the browser (default /usr/bin/chromium)
//   ENTRYBOX_SCREENSHOT where to keep a screenshot of the page (optional)
import {execFile} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before} from 'node:test';
import puppeteer from 'puppeteer-core';

import {pageUrl, serve} from '../../hosts/web/serve.mjs';

export const kDataFiles = ['EGAVGA.BGI', 'LITT.CHR'];

export function place(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
}

// Debian's Chromium, headless, with nothing of its own going to the network.
export function launchBrowser() {
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const executablePath = process.env.ENTRYBOX_CHROMIUM || '/usr/bin/chromium';
  return puppeteer.launch({executablePath, headless: true, args});
}

// The page's build served on a free local port.
export function servePage() {
  return serve(place('ENTRYBOX_WEB_DIR'));
}

// A browser and the page's server for the tests of one file: started before the first test,
// stopped after the last; the fields are set from then on.
export function browserAndServer() {
  const web = {browser: null, server: null};
  before(async () => {
    [web.browser, web.server] = await Promise.all([launchBrowser(), servePage()]);
  });
  after(async () => {
    await web.browser?.close();
    web.server?.close();
  });
  return web;
}

// Script's bytes (a Buffer, or a string as UTF-8) escaped for an address as encodeURIComponent
// escapes a string's.
function escapedBytes(script) {
  return Array.from(Buffer.from(script), (byte) => {
    const c = String.fromCharCode(byte);
    if (/[A-Za-z0-9\-_.!~*'()]/.test(c)) return c;
    return `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }).join('');
}

// The address of the page in the test mode with Script (a Buffer of bytes, or a string sent as
// UTF-8) and without the data file Without.
export function testModeUrl(server, script, without) {
  let query = `?play=${escapedBytes(script)}`;
  if (without) query += `&without=${encodeURIComponent(without)}`;
  return pageUrl(server) + query;
}

// The address of the page replaying Script in real time, the script in the query ('?') or in
// the fragment ('#').
export function replayUrl(server, script, where = '#') {
  return `${pageUrl(server)}${where}replay=${escapedBytes(script)}`;
}

// The errors Page reports from now on (its exceptions and console errors), as they come.
export function collectErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return errors;
}

// Opens Url (the page on the real clock) in a new page of Browser, after BeforeLoad(page) when
// given, and returns it once its first frame is out, with the errors it reports.
export async function openLive(browser, url, {beforeLoad} = {}) {
  const page = await browser.newPage();
  const errors = collectErrors(page);
  if (beforeLoad) await beforeLoad(page);
  await page.goto(url);
  await page.waitForFunction(() => window.entrybox && window.entrybox.firstFrame !== undefined);
  return {page, errors};
}

// Opens Url in a new page of Browser and returns it once the program has ended, with what the
// page says.
export async function runPage(browser, url) {
  const page = await browser.newPage();
  const errors = collectErrors(page);
  await page.goto(url);
  await page.waitForFunction(() => window.entrybox && window.entrybox.exitCode !== undefined);
  const exitCode = await page.evaluate(() => window.entrybox.exitCode);
  const text = await page.$eval('#text', (e) => e.textContent);
  const status = await page.$eval('#status', (e) => e.textContent);
  const snaps = await page.evaluate(() => window.entrybox.snaps.map((s) => s.path));
  const trace = await page.evaluate(() => window.entrybox.trace);
  return {page, exitCode, text, status, snaps, trace, errors};
}

// Runs entrybox-play on Script (a Buffer of bytes, or a string written as UTF-8) in a
// directory of its own holding the data files (less Without); resolves to its exit code,
// standard output and error, trace (null where it wrote none), the snaps' PNG bytes by path and
// the final screen's (null where it wrote none).
export function playNative(script, without) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'entrybox-web-'));
  const data = place('ENTRYBOX_DATA_DIR');
  for (const file of kDataFiles) {
    if (file !== without) fs.copyFileSync(path.join(data, file), path.join(dir, file));
  }
  const lines = Buffer.from(script).toString('latin1').split('\n');
  const snapPaths = lines.filter((l) => /^snap /.test(l)).map((l) => l.slice(5));
  for (const snap of snapPaths) fs.mkdirSync(path.join(dir, path.dirname(snap)), {recursive: true});
  fs.writeFileSync(path.join(dir, 'script.play'), script);
  return new Promise((resolve) => {
    const args = ['--trace', 'trace.txt', '--final', 'final.png', 'script.play'];
    execFile(place('ENTRYBOX_PLAY'), args, {cwd: dir}, (error, stdout, stderr) => {
      const exitCode = error ? error.code : 0;
      const traceFile = path.join(dir, 'trace.txt');
      const trace = fs.existsSync(traceFile) ? fs.readFileSync(traceFile, 'utf8') : null;
      const finalFile = path.join(dir, 'final.png');
      const finalScreen = fs.existsSync(finalFile) ? fs.readFileSync(finalFile) : null;
      const snaps = new Map();
      for (const snap of snapPaths) {
        const file = path.join(dir, snap);
        if (fs.existsSync(file)) snaps.set(snap, fs.readFileSync(file));
      }
      fs.rmSync(dir, {recursive: true, force: true});
      resolve({exitCode, stdout, stderr, trace, snaps, finalScreen});
    });
  });
}

// Compares Image (an ImageData the page holds, given by an expression) with Png pixel for
// pixel in the page; resolves to the number of differing pixels and the first of them.
export function comparePicture(page, imageExpression, png) {
  return page.evaluate(async (expression, base64) => {
    const image = (0, eval)(expression);
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/png'}),
                                           {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const want = context.getImageData(0, 0, bitmap.width, bitmap.height);
    if (want.width !== image.width || want.height !== image.height) {
      return {differing: -1, first: `size ${image.width}x${image.height}, want ${want.width}x${want.height}`};
    }
    let differing = 0;
    let first = null;
    for (let i = 0; i < want.data.length; i += 4) {
      if (want.data[i] !== image.data[i] || want.data[i + 1] !== image.data[i + 1] ||
          want.data[i + 2] !== image.data[i + 2]) {
        if (!first) {
          const at = i / 4;
          first = `(${at % want.width}, ${Math.floor(at / want.width)}): ` +
                  `page ${image.data.slice(i, i + 3)}, want ${want.data.slice(i, i + 3)}`;
        }
        ++differing;
      }
    }
    return {differing, first};
  }, imageExpression, png.toString('base64'));
}

// The canvas as it is now, as an expression comparePicture takes.
export const kCanvasNow =
    "document.getElementById('screen').getContext('2d').getImageData(0, 0, 640, 480)";

// Waits until the canvas shows Png (the program reaches that screen in its own time), for at
// most Ms; resolves to the last comparison.
export async function waitForPicture(page, png, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const result = await comparePicture(page, kCanvasNow, png);
    if (result.differing === 0 || Date.now() > end) return result;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Writes Bytes to File through a temporary file in the same folder.
export function writeAtomically(file, bytes) {
  const temporary = path.join(path.dirname(file), `.${path.basename(file)}.${process.pid}.tmp`);
  fs.writeFileSync(temporary, bytes);
  fs.renameSync(temporary, file);
}
