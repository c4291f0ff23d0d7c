import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { api, postJSON } from '../../public/js/core/api.js';

// A tiny local server whose routes answer the shapes the page has to handle.
let server;
let base;
const seen = [];

before(async () => {
  server = http.createServer((req, res) => {
    let body = '';
    req.on('data', (c) => { body += c; });
    req.on('end', () => {
      seen.push({ method: req.method, url: req.url, type: req.headers['content-type'], body });
      const send = (status, type, text, statusText) => {
        res.writeHead(status, statusText, { 'Content-Type': type });
        res.end(text);
      };
      switch (req.url) {
        case '/json': return send(200, 'application/json; charset=utf-8', '{"ok":true,"n":3}');
        case '/text': return send(200, 'text/plain', 'hello');
        case '/err-json': return send(409, 'application/json', '{"error":"That name is taken"}');
        case '/err-nojson': return send(404, 'text/plain', 'gone', 'Not Found');
        case '/err-json-noerror': return send(500, 'application/json', '{"other":1}', 'Server Broke');
        case '/echo': return send(200, 'application/json', body);
        default: return send(404, 'text/plain', '');
      }
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}`;
});

after(() => server.close());

test('api reads JSON or text by the reply type', async () => {
  assert.deepEqual(await api(base + '/json'), { ok: true, n: 3 });
  assert.equal(await api(base + '/text'), 'hello');
});

test('api turns a failed status into an error with the server text', async () => {
  const cases = [
    ['/err-json', 'That name is taken', 409],
    ['/err-nojson', 'Not Found', 404],
    ['/err-json-noerror', 'Server Broke', 500],
  ];
  for (const [path, message, status] of cases) {
    await assert.rejects(api(base + path), (e) => e.message === message && e.status === status, path);
  }
});

test('postJSON sends the body as JSON and reads the answer', async () => {
  const body = { from: 'Cat', to: 'Dog & “mouse”' };
  assert.deepEqual(await postJSON(base + '/echo', body), body);
  const last = seen.at(-1);
  assert.equal(last.method, 'POST');
  assert.equal(last.type, 'application/json');
  assert.equal(last.body, JSON.stringify(body));
});
