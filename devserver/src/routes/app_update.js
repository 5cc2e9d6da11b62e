'use strict';
// Update policy: no update unless a test scripts one through the control API, or the run names
// one in OSVARA_DEVSERVER_UPDATE_POLICY ("forced" or a JSON policy object).

const FORCED = {
  enabled: true,
  updateAvailable: true,
  forceUpdateRequired: true,
  latestVersion: '99.0.0',
  title: 'Update required',
  message: 'This version of Osvara is no longer supported. Install the latest release to keep going.',
  storeUrl: 'https://example.com/osvara/download',
};

function policyFromEnvironment() {
  const raw = process.env.OSVARA_DEVSERVER_UPDATE_POLICY;
  if (!raw) return null;
  if (raw === 'forced') return FORCED;
  try {
    const parsed = JSON.parse(raw);
    return parsed && typeof parsed === 'object' ? parsed : null;
  } catch {
    return null;
  }
}

function register(router, state) {
  router.get('/app-update/policy', (ctx) => {
    ctx.reply(200, state.updatePolicy || policyFromEnvironment() || { updateAvailable: false });
  });
  router.post('/__control/update-policy', (ctx) => {
    state.updatePolicy = ctx.body;
    ctx.json(200, { ok: true });
  });
}

module.exports = { register };
