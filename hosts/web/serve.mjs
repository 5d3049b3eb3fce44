// A static file server for the page on 127.0.0.1, for tools/dev web, the page's tests and its
// budget benchmark. As a program: node serve.mjs DIR [PORT] serves DIR until stopped (port 0 or
// none: any free port) and prints where.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves the files under Root (nothing above it) on 127.0.0.1:Port; resolves to the server.
export function serve(root, port = 0) {
  const top = path.resolve(root);
  const server = http.createServer((request, response) => {
    let file;
    try {
      file = path.join(top, decodeURIComponent(new URL(request.url, 'http://x').pathname));
    } catch {
      file = null;
    }
    if (!file || (file !== top && !file.startsWith(top + path.sep))) {
      response.writeHead(400).end();
      return;
    }
    if (file.endsWith(path.sep) || file === top) file = path.join(file, 'entrybox.html');
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(data);
    });
  });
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
