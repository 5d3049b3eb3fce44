// The page as a web app, in a copy of the built page served on a port of its own (a service
// worker belongs to its origin): the manifest (name, icons, standalone on black) and the service
// worker make Chromium find it installable; once it has been open it starts with the network
// gone and shows entrybox-play's first frame; a new build of any of its files is a new worker
// that replaces the old build's cache; and the page opened from a file is no web app.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {kPageFiles, pageUrl, serve} from '../../hosts/web/serve.mjs';
import {comparePicture, launchBrowser, openLive, place, playNative} from './browserkit.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = place('ENTRYBOX_WEB_DIR');
const copies = [];
let browser;

before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  for (const dir of copies) fs.rmSync(dir, {recursive: true, force: true});
});

// A copy of the built page in a folder of its own.
function copyOfPage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'entrybox-webapp-'));
  copies.push(dir);
  for (const file of kPageFiles) fs.copyFileSync(path.join(webDir, file), path.join(dir, file));
  return dir;
}

// The page at Url in a new page, once its first frame is out and its service worker is active;
// the first frame it showed is window.firstImage.
async function openInstalled(url) {
  const {page, errors} = await openLive(browser, url, {beforeLoad: (page) =>
    page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function(...args) {
        put.apply(this, args);
        if (!window.firstImage) window.firstImage = this.getImageData(0, 0, 640, 480);
      };
    })});
  await page.evaluate(() => navigator.serviceWorker.ready);
  return {page, errors};
}

// The version the service worker in Dir was stamped with.
function workerVersion(dir) {
  return /const kVersion = '([0-9a-f]{16})';/.exec(
      fs.readFileSync(path.join(dir, 'entrybox-sw.js'), 'utf8'))[1];
}

// The page's caches, as the page at Url sees them.
function cacheNames(page) {
  return page.evaluate(() => caches.keys());
}

test('the manifest and the service worker make the page installable', async () => {
  const server = await serve(copyOfPage());
  const {page, errors} = await openInstalled(pageUrl(server));
  try {
    const session = await page.createCDPSession();
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const {data} = await session.send('Page.getAppManifest');
    const manifest = JSON.parse(data);
    assert.equal(manifest.name, 'entrybox');
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.background_color, '#000000');
    // Each icon is the build's, the size it says.
    for (const icon of manifest.icons) {
      const size = await page.evaluate(async (src) => {
        const bitmap = await createImageBitmap(await (await fetch(src)).blob());
        return `${bitmap.width}x${bitmap.height}`;
      }, icon.src);
      assert.equal(size, icon.sizes, icon.src);
    }
    assert.equal(manifest.icons.length, 4);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
    server.close();
  }
});

test('once open, the page starts without the network and shows its first frame', async () => {
  const native = await playNative('wait 0\nsnap first.png\n');
  const dir = copyOfPage();
  const server = await serve(dir);
  const url = pageUrl(server);
  const {page} = await openInstalled(url);
  try {
    // The network gone: the server stopped, and the browser offline.
    await new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    });
    await page.setOfflineMode(true);
    const errors = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    await page.reload();
    await page.waitForFunction(() => window.entrybox && window.entrybox.firstFrame !== undefined);
    const result = await comparePicture(page, 'window.firstImage', native.snaps.get('first.png'));
    assert.equal(result.differing, 0, `first difference at ${result.first}`);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    assert.deepEqual(await cacheNames(page), [`entrybox-${workerVersion(dir)}`]);
    // It runs as well: Enter and Escape end it.
    await page.click('#screen');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => window.entrybox.ended), 0);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('a new build is a new worker that replaces the old build\'s cache', async () => {
  const dir = copyOfPage();
  const server = await serve(dir);
  const url = pageUrl(server);
  let {page} = await openInstalled(url);
  try {
    const old = workerVersion(dir);
    assert.deepEqual(await cacheNames(page), [`entrybox-${old}`]);
    // A new build of the page: the same files, one of them changed, the worker stamped again
    // as the build stamps it.
    const html = path.join(dir, 'entrybox.html');
    fs.writeFileSync(html, fs.readFileSync(html, 'utf8') + '<!-- the new build -->\n');
    const files = /const kFiles = \['\.\/', (.*)\];/.exec(
        fs.readFileSync(path.join(dir, 'entrybox-sw.js'), 'utf8'))[1].replace(/'/g, '')
        .split(', ');
    execFileSync(place('ENTRYBOX_CMAKE'), [
      `-DDIR=${dir}`, `-DTEMPLATE=${path.join(here, '../../hosts/web/entrybox-sw.js.in')}`,
      '-DOUT=entrybox-sw.js', `-DFILES=${files.join(';')}`,
      '-P', path.join(here, '../../hosts/web/stampworker.cmake')]);
    const fresh = workerVersion(dir);
    assert.notEqual(fresh, old);
    // The browser finds the new worker; it takes over once no tab of the old build is open.
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update();
    });
    await page.close();
    const end = Date.now() + 20000;
    for (;;) {
      ({page} = await openInstalled(url));
      const names = await cacheNames(page);
      const html = await page.content();
      if (names.length === 1 && names[0] === `entrybox-${fresh}` &&
          html.includes('<!-- the new build -->')) {
        break;
      }
      assert.ok(Date.now() < end, `still ${names} after 20 s`);
      await page.close();
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  } finally {
    await page.close();
    server.close();
  }
});

test('the page opened from a file names no manifest, icon or preload, and reports no error',
     async () => {
  const file = path.join(webDir, 'entrybox-file.html');
  const {page, errors} = await openLive(browser, pathToFileURL(file).href);
  try {
    // Its WebAssembly is inside entrybox-file.js: a file has nothing of the web app's, and
    // nothing to fetch beside the script.
    for (const rel of ['manifest', 'apple-touch-icon', 'preload']) {
      assert.equal(await page.$(`link[rel=${rel}]`), null, rel);
    }
    await new Promise((resolve) => setTimeout(resolve, 200));
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});
