// A static file server on 127.0.0.1 for the page's tests: plain files, no
// special headers, as any web host serves them; or, with { gzip: 'length' }
// or { gzip: 'chunked' }, the page's files gzipped, with the compressed
// Content-Length or in chunks without one, as hosts that compress do.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.css': 'text/css',
  '.png': 'image/png',
};

// Serves `root` on a free port; resolves to the server (server.url is its address).
function serve(root, { gzip = null } = {}) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : path.normalize(name));
    if (!file.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      const type = kTypes[path.extname(file)] || 'application/octet-stream';
      if (gzip === null) {
        response.writeHead(200, { 'Content-Type': type, 'Content-Length': data.length });
        response.end(data);
        return;
      }
      const packed = zlib.gzipSync(data);
      if (gzip === 'length') {
        response.writeHead(200, { 'Content-Type': type, 'Content-Encoding': 'gzip', 'Content-Length': packed.length });
        response.end(packed);
        return;
      }
      response.writeHead(200, { 'Content-Type': type, 'Content-Encoding': 'gzip' });
      for (let at = 0; at < packed.length; at += 16384) response.write(packed.subarray(at, at + 16384));
      response.end();
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      server.url = 'http://127.0.0.1:' + server.address().port + '/';
      resolve(server);
    });
  });
}

module.exports = { serve };
