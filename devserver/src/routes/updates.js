'use strict';
// The host's update feed and package, as a test scripts them:
// POST /__control/update-feed {"feed": {...}, "packageBase64": "..."}. The feed is served as given:
// {"manifest": "<JSON text: version, fileName, size, sha256>", "signature": "<base64 Ed25519 of the
// manifest text>", "url": "<package address>", "notes": "<plain text>"}; the test signs the manifest
// with its own key, and the package is served at /updates/package.

function register(router, state) {
  router.get('/updates/feed.json', (ctx) => {
    if (!state.updateFeed) return ctx.json(404, { message: 'no feed' });
    ctx.json(200, state.updateFeed);
  });
  router.get('/updates/package', (ctx) => {
    if (!state.updatePackage) return ctx.json(404, { message: 'no package' });
    ctx.res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': state.updatePackage.length });
    ctx.res.end(state.updatePackage);
  });
  router.post('/__control/update-feed', (ctx) => {
    const body = ctx.body || {};
    state.updateFeed = body.feed || null;
    state.updatePackage = body.packageBase64 ? Buffer.from(body.packageBase64, 'base64') : null;
    ctx.json(200, { ok: true });
  });
}

module.exports = { register };
