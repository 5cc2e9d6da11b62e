'use strict';

function register(router) {
  router.get('/health', (ctx) => ctx.json(200, { status: 'ok' }));
}

module.exports = { register };
