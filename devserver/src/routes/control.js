'use strict';
// Test control API: scripted failures for the next requests, and a log of what was received.

function register(router, state) {
  // POST /__control/fail {"method":"GET","path":"/users/me","status":503,"times":1,"body":{...}}
  router.post('/__control/fail', (ctx) => {
    const rule = ctx.body || {};
    state.failures.push({ times: 1, ...rule });
    ctx.json(200, { ok: true });
  });
  router.post('/__control/reset', (ctx) => {
    state.reset();
    ctx.json(200, { ok: true });
  });
  router.get('/__control/requests', (ctx) => ctx.json(200, { requests: state.requests }));
}

module.exports = { register };
