// A static file server for the page on 127.0.0.1, for tools/dev web, the page's tests and its
// budget benchmark. It serves the page's own files and nothing else: only the names it is given
// (the built page's unless told otherwise), each a regular file directly in its folder, opened
// without following a symlink and without waiting (a pipe in a file's place is refused, never
// waited on); only to requests addressed to 127.0.0.1 or localhost at its own port, so that a
// page elsewhere whose name is made to point at 127.0.0.1 (DNS rebinding) gets nothing; with
// X-Content-Type-Options: nosniff, and compressed, brotli or gzip, where the client takes it. An
// address too long for it (a script in the query, beyond node's 16 KB of request head) gets a
// page saying where a long script goes instead: after the #, which the browser keeps.
// As a program: node serve.mjs DIR [PORT] serves DIR until stopped (port 0 or none: any free
// port) and prints where.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';
import {promisify} from 'node:util';
import zlib from 'node:zlib';

// The files of the built page: the page to serve with its manifest, icons and service worker,
// and the same page in two files for a folder.
export const kPageFiles =
    ['entrybox.html', 'entrybox.js', 'entrybox.wasm', 'entrybox.webmanifest', 'entrybox-sw.js',
     'entrybox-48.png', 'entrybox-64.png', 'entrybox-128.png', 'entrybox-256.png',
     'entrybox-file.html', 'entrybox-file.js'];

// Content types by extension, and whether compressing them pays (a PNG is compressed already).
const kTypes = {
  '.html': {type: 'text/html; charset=utf-8', compress: true},
  '.js': {type: 'text/javascript; charset=utf-8', compress: true},
  '.mjs': {type: 'text/javascript; charset=utf-8', compress: true},
  '.wasm': {type: 'application/wasm', compress: true},
  '.webmanifest': {type: 'application/manifest+json', compress: true},
  '.png': {type: 'image/png', compress: false},
};
const kOtherType = {type: 'application/octet-stream', compress: false};

// The encodings offered, best first, each made once for each version of a file (the smallest
// output at the price of a second or so, paid by the first request only).
const brotli = promisify(zlib.brotliCompress);
const gzip = promisify(zlib.gzip);
const kEncoders = {
  br: (bytes) => brotli(bytes, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                         [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}),
  gzip: (bytes) => gzip(bytes, {level: 9}),
};

// Opening for reading: never through a symlink, and at once even where a pipe has no writer.
const kOpenFlags = fs.constants.O_RDONLY | fs.constants.O_NOFOLLOW | fs.constants.O_NONBLOCK;

// The encoding to send for an Accept-Encoding header: the first of kEncoders the client takes
// (a quality above 0, by its name or through "*"), or null for the bytes as they are.
export function chooseEncoding(header) {
  const quality = new Map();
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((param) => param.trim()).find((param) => param.startsWith('q='));
    quality.set(name, q === undefined ? 1 : Number(q.slice(2)));
  }
  const takes = (name) => (quality.has(name) ? quality.get(name) : quality.get('*') ?? 0) > 0;
  return Object.keys(kEncoders).find(takes) ?? null;
}

// Whether a Host header names this server at Port: 127.0.0.1 or localhost, with the port (which
// only port 80 may leave out).
function hostAllowed(host, port) {
  const match = /^(?:127\.0\.0\.1|localhost)(?::(\d{1,5}))?$/i.exec(host || '');
  if (!match) return false;
  return match[1] === undefined ? port === 80 : Number(match[1]) === port;
}

// The page for an address too long for the server.
const kTooLong = '<!doctype html>\n<html lang="en"><meta charset="utf-8">' +
    '<title>entrybox: address too long</title>\n' +
    '<p id="status">entrybox: this address is too long for the server; a long script goes ' +
    'after # instead of ?, as entrybox.html#replay=SCRIPT, which the browser keeps to itself.\n';

// Answers a request node could not read: the page above for one whose head is too long, and
// as node would for anything else (408 for one too slow, 400).
function answerUnreadable(error, socket) {
  if (!socket.writable) {
    socket.destroy();
    return;
  }
  if (error.code !== 'HPE_HEADER_OVERFLOW') {
    const status = error.code === 'ERR_HTTP_REQUEST_TIMEOUT' ? '408 Request Timeout' :
                                                                '400 Bad Request';
    socket.end(`HTTP/1.1 ${status}\r\nConnection: close\r\n\r\n`);
    return;
  }
  const body = Buffer.from(kTooLong);
  socket.end(Buffer.concat([Buffer.from(
      'HTTP/1.1 431 Request Header Fields Too Large\r\n' +
      'Content-Type: text/html; charset=utf-8\r\n' +
      `Content-Length: ${body.length}\r\n` +
      'X-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n'),
    body]));
}

// A refusal with a short reason, as text.
function refuse(response, status, reason) {
  const body = Buffer.from(`${reason}\n`);
  response.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': body.length,
    'X-Content-Type-Options': 'nosniff',
    'Cache-Control': 'no-store',
  });
  response.end(body);
}

// Serves the files named in Files (directly under Root) on 127.0.0.1:Port, "/" being
// entrybox.html; resolves to the server.
export function serve(root, port = 0, files = kPageFiles) {
  const top = path.resolve(root);
  const allowed = new Set(files);
  // By name: the version of the file last read ({stamp, bytes, encoded: encoding -> promise}).
  const versions = new Map();

  // The file Name as it is now, or null where it is not a regular file (missing, a folder, a
  // pipe, a symlink, a device).
  async function version(name) {
    let handle;
    try {
      handle = await fs.promises.open(path.join(top, name), kOpenFlags);
    } catch {
      return null;
    }
    try {
      const stat = await handle.stat({bigint: true});
      if (!stat.isFile()) return null;
      const stamp = `${stat.dev}:${stat.ino}:${stat.size}:${stat.mtimeNs}:${stat.ctimeNs}`;
      const known = versions.get(name);
      if (known && known.stamp === stamp) return known;
      const fresh = {stamp, bytes: await handle.readFile(), encoded: new Map()};
      versions.set(name, fresh);
      return fresh;
    } finally {
      await handle.close();
    }
  }

  async function answer(request, response) {
    if (!hostAllowed(request.headers.host, server.address().port)) {
      refuse(response, 403, 'this server answers only to 127.0.0.1 and localhost at its port');
      return;
    }
    let wanted;
    try {
      wanted = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      refuse(response, 400, 'not a path');
      return;
    }
    const file = path.join(top, wanted);
    if (file !== top && !file.startsWith(top + path.sep)) {
      refuse(response, 400, 'a path out of the folder');
      return;
    }
    const name = wanted === '/' ? 'entrybox.html' : wanted.slice(1);
    const found = allowed.has(name) ? await version(name) : null;
    if (!found) {
      refuse(response, 404, 'not found');
      return;
    }
    const kind = kTypes[path.extname(name)] || kOtherType;
    const encoding = kind.compress ? chooseEncoding(request.headers['accept-encoding']) : null;
    if (encoding && !found.encoded.has(encoding)) {
      found.encoded.set(encoding, kEncoders[encoding](found.bytes));
    }
    const body = encoding ? await found.encoded.get(encoding) : found.bytes;
    const headers = {
      'Content-Type': kind.type,
      'Content-Length': body.length,
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': 'no-store',
    };
    if (kind.compress) headers['Vary'] = 'Accept-Encoding';
    if (encoding) headers['Content-Encoding'] = encoding;
    response.writeHead(200, headers);
    response.end(body);
  }

  const server = http.createServer((request, response) => {
    answer(request, response).catch(() => {
      if (!response.headersSent) {
        refuse(response, 500, 'the file could not be read');
      } else {
        response.destroy();
      }
    });
  });
  server.on('clientError', answerUnreadable);
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

// The page's address on Server.
export function pageUrl(server, page = 'entrybox.html') {
  return `http://127.0.0.1:${server.address().port}/${page}`;
}

const kUsage = 'usage: node serve.mjs DIR [PORT]\n' +
               'Serves the page built in DIR (which holds entrybox.html) on 127.0.0.1:PORT\n' +
               '(0 or none: any free port) until stopped, and prints its address.';

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [dir, port] = process.argv.slice(2);
  if (dir === '-h' || dir === '--help') {
    console.log(kUsage);
    process.exit(0);
  }
  if (!dir || !fs.existsSync(path.join(dir, 'entrybox.html')) || !/^\d*$/.test(port || '')) {
    console.error(kUsage);
    process.exit(2);
  }
  const server = await serve(dir, Number(port || 0)).catch((error) => {
    console.error(`entrybox: cannot serve on 127.0.0.1:${port || 0}: ${error.code || error}`);
    process.exit(1);
  });
  console.log(`entrybox: serving ${path.resolve(dir)} at ${pageUrl(server)} (Ctrl+C stops)`);
}
