'use strict';
// Builds the stand-in backend: plain HTTP for REST and the realtime gateway on the same port.

const http = require('http');
const { Router } = require('./router');
const { Context, envelope } = require('./context');
const { State } = require('./state');
const { registerAll } = require('./routes');

function createServer({ dataDir } = {}) {
  const state = new State(dataDir);
  const router = new Router();
  const server = http.createServer();
  const hooks = { onListen: [] };
  registerAll(router, state, { server, hooks });

  server.on('request', (req, res) => {
    const url = new URL(req.url, 'http://localhost');
    if (url.pathname.startsWith('/socket.io')) return; // served by the gateway
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', async () => {
      const raw = Buffer.concat(chunks);
      const ctx = new Context(req, res, url, raw, state);
      if (!url.pathname.startsWith('/__control')) {
        state.requests.push({
          method: req.method, path: url.pathname, query: ctx.query, headers: req.headers,
          body: raw.length < 65536 ? raw.toString('utf8') : `<${raw.length} bytes>`,
        });
        if (state.requests.length > 500) state.requests.shift();
        const rule = state.takeFailure(req.method, url.pathname);
        if (rule) {
          if (rule.delayMs) await new Promise((r) => setTimeout(r, rule.delayMs));
          if (rule.shortBody) {
            res.writeHead(rule.status || 200, { 'content-type': 'application/json', 'content-length': '100' });
            // the connection breaks off mid-body, as when the server goes away
            res.end('{"statusCode":', () => req.socket.destroy());
            return;
          }
          if (rule.status && rule.text !== undefined) {
            ctx.text(rule.status, rule.text); // plain text, as object storage answers
            return;
          }
          if (rule.status) {
            ctx.json(rule.status, rule.body ?? envelope(rule.status, undefined, rule.message || 'Scripted failure'));
            return;
          }
        }
      }
      const match = router.match(req.method, url.pathname);
      if (!match) {
        ctx.reply(404, undefined, `No route for ${req.method} ${url.pathname}`);
        return;
      }
      ctx.params = match.params;
      try {
        await match.handler(ctx);
      } catch (err) {
        console.error(err);
        ctx.reply(500, undefined, 'Internal error');
      }
    });
  });

  function listen(port = 0, host = '127.0.0.1') {
    return new Promise((resolve) => {
      server.listen(port, host, () => {
        for (const h of hooks.onListen) h();
        resolve(server.address().port);
      });
    });
  }

  return { server, state, router, listen };
}

module.exports = { createServer };
