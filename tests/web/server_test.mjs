// The page's local server (hosts/web/serve.mjs), run as the program tools/dev web runs: it
// serves the page's own files, compressed where the client takes it, to requests for 127.0.0.1
// or localhost at its port; it refuses everything else in its folder, a symlink, a folder or a
// pipe in a file's place, says where a script too long for an address goes, and no request
// stops it or makes it wait.
import assert from 'node:assert/strict';
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import {after, before, test} from 'node:test';
import {fileURLToPath} from 'node:url';
import zlib from 'node:zlib';

import {place} from './browserkit.mjs';

const serveMjs = fileURLToPath(new URL('../../hosts/web/serve.mjs', import.meta.url));

// A folder like a build folder: the page's HTML and script, the build's own CMakeCache.txt, and
// in the places of the page's other files a pipe without a writer (entrybox.wasm), a symlink to
// a file outside (entrybox-file.js) and a folder (entrybox-file.html). Beside it, a page whose
// entrybox.wasm is too large to read (3 GiB, sparse).
let fixture;
let folder;
let tooLarge;
before(() => {
  fixture = fs.mkdtempSync(path.join(os.tmpdir(), 'entrybox-serve-'));
  folder = path.join(fixture, 'page');
  fs.mkdirSync(folder);
  fs.writeFileSync(path.join(folder, 'entrybox.html'), '<!doctype html><title>page</title>\n');
  fs.writeFileSync(path.join(folder, 'entrybox.js'), 'console.log("page");\n'.repeat(100));
  fs.writeFileSync(path.join(folder, 'CMakeCache.txt'), 'CMAKE_HOME_DIRECTORY:INTERNAL=/home/me\n');
  assert.equal(spawnSync('mkfifo', [path.join(folder, 'entrybox.wasm')]).status, 0);
  fs.writeFileSync(path.join(fixture, 'secret.txt'), 'secret\n');
  fs.symlinkSync(path.join(fixture, 'secret.txt'), path.join(folder, 'entrybox-file.js'));
  fs.mkdirSync(path.join(folder, 'entrybox-file.html'));
  tooLarge = path.join(fixture, 'large');
  fs.mkdirSync(tooLarge);
  fs.writeFileSync(path.join(tooLarge, 'entrybox.html'), '<!doctype html>\n');
  fs.writeFileSync(path.join(tooLarge, 'entrybox.wasm'), '');
  fs.truncateSync(path.join(tooLarge, 'entrybox.wasm'), 3 * 2 ** 30);
});
// The servers still running: a test that got no answer in time leaves its own behind.
const running = new Set();
after(() => {
  for (const child of running) child.kill();
  fs.rmSync(fixture, {recursive: true, force: true});
});

// Starts serve.mjs on Dir at any free port; resolves to {port, child} once it says where.
function startServer(dir) {
  const child = spawn(process.execPath, [serveMjs, dir], {stdio: ['ignore', 'pipe', 'inherit']});
  running.add(child);
  child.on('exit', () => running.delete(child));
  return new Promise((resolve, reject) => {
    let said = '';
    child.stdout.on('data', (data) => {
      said += data;
      const port = /at http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
      if (port) resolve({port: Number(port[1]), child});
    });
    child.on('exit', (code) => reject(new Error(`serve.mjs ended with ${code}: ${said}`)));
  });
}

// Runs Body({port, child}) with serve.mjs serving Dir, and makes sure the server is still
// running afterwards (then stops it).
async function withServer(dir, body) {
  const server = await startServer(dir);
  try {
    await body(server);
    assert.equal(server.child.exitCode, null, 'the server ended');
    assert.equal(server.child.signalCode, null, 'the server ended');
  } finally {
    server.child.kill();
  }
}

// One request for Target on Port, Headers as given (Host too, unless they name one): resolves
// to its status, headers and body as sent (not decompressed).
function request(port, target, headers = {}) {
  return new Promise((resolve, reject) => {
    const sent = http.request({host: '127.0.0.1', port, path: target, headers, agent: false},
                              (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(chunks)}));
    });
    sent.on('error', reject);
    sent.end();
  });
}

// The status line of a request written by hand as Text onto a connection to Port.
function rawStatusLine(port, text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.end(text));
    let got = '';
    socket.on('data', (data) => { got += data; });
    socket.on('end', () => resolve(got.split('\r\n')[0]));
    socket.on('error', reject);
  });
}

test('no request stops the server: a NUL, a bad escape, a path out of its folder', async () => {
  await withServer(folder, async ({port}) => {
    for (const [target, status] of [['/%00', 404], ['/entrybox.html%00', 404],
                                    ['/entrybox%00.js', 404], ['/%E0%A4%A', 400],
                                    ['/%2F..%2FCMakeCache.txt', 400], ['/../../etc/passwd', 404],
                                    ['/', 200]]) {
      const answer = await request(port, target);
      assert.equal(answer.status, status, target);
    }
  });
});

test('an address too long for the server is a page saying where a long script goes',
     async () => {
  await withServer(folder, async ({port}) => {
    const answer = await request(port, `/entrybox.html?replay=${'wait%201%0A'.repeat(1500)}`);
    assert.equal(answer.status, 431);
    assert.equal(answer.headers['content-type'], 'text/html; charset=utf-8');
    assert.equal(answer.headers['x-content-type-options'], 'nosniff');
    assert.match(answer.body.toString(), /a long script goes after # instead of \?, as /);
    // What node cannot read for another reason is still a plain 400.
    assert.match(await rawStatusLine(port, 'GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n'),
                 /^HTTP\/1\.1 400 /);
    assert.equal((await request(port, '/entrybox.html?replay=wait%201%0A')).status, 200);
  });
});

test('a pipe in a file\'s place is refused at once, however many ask for it', {timeout: 60000},
     async () => {
  await withServer(folder, async ({port}) => {
    // More requests than node has file threads, all at once, and the page after them.
    const pipes = Array.from({length: 8}, () => request(port, '/entrybox.wasm'));
    const page = request(port, '/entrybox.html');
    for (const answer of await Promise.all(pipes)) assert.equal(answer.status, 404);
    assert.equal((await page).status, 200);
  });
});

test('only the page\'s own regular files: no build file, symlink or folder', async () => {
  await withServer(folder, async ({port}) => {
    for (const [target, status, body] of [
             ['/entrybox.html', 200, '<!doctype html><title>page</title>\n'],
             ['/', 200, '<!doctype html><title>page</title>\n'],
             ['/CMakeCache.txt', 404, 'not found\n'],         // in the folder, not the page's
             ['/entrybox-file.js', 404, 'not found\n'],       // a symlink to a file outside
             ['/entrybox-file.html', 404, 'not found\n'],     // a folder
             ['/entrybox-file.html/', 404, 'not found\n'],
             ['/page/entrybox.html', 404, 'not found\n']]) {  // not directly in the folder
      const answer = await request(port, target);
      assert.equal(answer.status, status, target);
      assert.equal(answer.body.toString(), body, target);
    }
  });
});

test('every answer has the browser take its content type as given (nosniff)', async () => {
  await withServer(folder, async ({port}) => {
    for (const [target, headers] of [['/', {}], ['/entrybox.js', {}], ['/CMakeCache.txt', {}],
                                     ['/%E0%A4%A', {}], ['/', {Host: 'evil.example'}]]) {
      const answer = await request(port, target, headers);
      const name = `${target} (${answer.status})`;
      assert.equal(answer.headers['x-content-type-options'], 'nosniff', name);
    }
  });
});

test('requests for another host are refused: DNS rebinding gets nothing', async () => {
  await withServer(folder, async ({port}) => {
    for (const [host, status] of [
             [`127.0.0.1:${port}`, 200], [`localhost:${port}`, 200], [`LocalHost:${port}`, 200],
             [`evil.example:${port}`, 403], ['evil.example', 403], ['127.0.0.1', 403],
             [`localhost:${port + 1}`, 403], [`127.0.0.1.evil.example:${port}`, 403],
             [`localhost.:${port}`, 403], [`127.0.0.1:${port}@evil.example`, 403]]) {
      const answer = await request(port, '/entrybox.html', {Host: host});
      assert.equal(answer.status, status, host);
      if (status !== 200) {
        assert.match(answer.body.toString(), /only to 127\.0\.0\.1 and localhost/, host);
      }
    }
    // HTTP/1.0 needs no Host; without one the request is refused too.
    assert.match(await rawStatusLine(port, 'GET /entrybox.html HTTP/1.0\r\n\r\n'),
                 /^HTTP\/1\.1 403 /);
  });
});

test('a file that cannot be read is a 500, and the server goes on', async () => {
  await withServer(tooLarge, async ({port}) => {
    const answer = await request(port, '/entrybox.wasm');
    assert.equal(answer.status, 500);
    assert.equal(answer.body.toString(), 'the file could not be read\n');
    assert.equal((await request(port, '/')).status, 200);
  });
});

test('the page compressed: brotli where the client takes it, else gzip, else as it is',
     async () => {
  const dir = place('ENTRYBOX_WEB_DIR');
  const decoders = {br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, none: (bytes) => bytes};
  await withServer(dir, async ({port}) => {
    for (const [accept, encoding] of [
             ['gzip, deflate, br, zstd', 'br'], ['br', 'br'], ['*', 'br'], ['gzip', 'gzip'],
             ['br;q=0, gzip;q=0.5', 'gzip'], ['GZIP', 'gzip'], ['*;q=0, gzip', 'gzip'],
             [undefined, 'none'], ['identity', 'none'], ['deflate', 'none'],
             ['br;q=0, gzip;q=0', 'none'], ['br;q=0.x', 'none']]) {
      for (const file of ['entrybox.html', 'entrybox.js', 'entrybox.wasm']) {
        const name = `${file} for ${accept}`;
        const headers = accept === undefined ? {} : {'Accept-Encoding': accept};
        const answer = await request(port, `/${file}`, headers);
        assert.equal(answer.status, 200, name);
        assert.equal(answer.headers['content-encoding'] ?? 'none', encoding, name);
        assert.equal(answer.headers.vary, 'Accept-Encoding', name);
        assert.equal(Number(answer.headers['content-length']), answer.body.length, name);
        const bytes = fs.readFileSync(path.join(dir, file));
        assert.ok(decoders[encoding](answer.body).equals(bytes), name);
      }
    }
  });
});

test('the server gives the page\'s files and nothing outside its folder', async () => {
  await withServer(place('ENTRYBOX_WEB_DIR'), async ({port}) => {
    const get = async (path) => (await fetch(`http://127.0.0.1:${port}${path}`));
    const wasm = await get('/entrybox.wasm');
    assert.equal(wasm.status, 200);
    assert.equal(wasm.headers.get('content-type'), 'application/wasm');
    assert.equal((await get('/')).headers.get('content-type'), 'text/html; charset=utf-8');
    assert.equal((await get('/no-such-file.js')).status, 404);
    assert.equal((await get('/CMakeCache.txt')).status, 404);
    assert.equal((await get('/%2F..%2FCMakeCache.txt')).status, 400);
    assert.equal((await get('/%E0%A4%A')).status, 400);
  });
});

test('the server as a program: its help, a folder without the page, a bad or busy port',
     async () => {
  const run = (...args) => spawnSync(process.execPath, [serveMjs, ...args], {encoding: 'utf8'});
  const help = run('--help');
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^usage: node serve.mjs DIR \[PORT\]\n/);
  for (const args of [[], ['/no/such/folder'], [place('ENTRYBOX_WEB_DIR'), 'eighty']]) {
    const bad = run(...args);
    assert.equal(bad.status, 2, args.join(' '));
    assert.match(bad.stderr, /^usage: node serve.mjs/);
  }
  await withServer(folder, async ({port}) => {
    const busy = run(place('ENTRYBOX_WEB_DIR'), String(port));
    assert.equal(busy.status, 1);
    assert.match(busy.stderr, /^entrybox: cannot serve on 127.0.0.1:\d+: EADDRINUSE\n/);
  });
});
