'use strict';
// Update policy: no update unless a test scripts one through the control API.

function register(router, state) {
  router.get('/app-update/policy', (ctx) => {
    ctx.reply(200, state.updatePolicy || { updateAvailable: false });
  });
  router.post('/__control/update-policy', (ctx) => {
    state.updatePolicy = ctx.body;
    ctx.json(200, { ok: true });
  });
}

module.exports = { register };
