'use strict';
// Model strength and link metadata (the credit balance is in routes/profile.js, scheduled tasks in
// routes/tasks.js).

function register(router, state) {
  // Kept with the server's data, so that a restart serves the user's last choice.
  let strength = state.load('modelStrength', null) || 'medium';

  router.get('/billing/model-strength/options', (ctx) => ctx.reply(200, {
    options: { basic: { label: 'Basic' }, medium: { label: 'Medium' }, high: { label: 'High' } }, selected: strength,
  }));
  router.patch('/billing/model-strength', (ctx) => {
    const s = (ctx.body || {}).modelStrength;
    if (!['basic', 'medium', 'high'].includes(s)) return ctx.reply(400, undefined, 'Unknown model strength');
    strength = s;
    state.save('modelStrength', s);
    return ctx.reply(200, { modelStrength: s });
  });

  // Link metadata: every http(s) link is "found" except those whose text contains "missing".
  router.post('/links/metadata', (ctx) => {
    const urls = Array.isArray((ctx.body || {}).urls) ? ctx.body.urls : [];
    if (urls.length > 20) return ctx.reply(400, undefined, 'At most 20 links per request');
    const items = [];
    for (const u of urls) {
      let parsed;
      try { parsed = new URL(String(u)); } catch { continue; }
      if (String(u).includes('missing')) continue;
      items.push({ url: String(u), title: `Title of ${parsed.hostname}`, iconUrl: `/icons/${parsed.hostname}.png`,
        imageUrl: null, siteName: parsed.hostname, status: 'ok' });
    }
    return ctx.reply(200, { items });
  });
}

module.exports = { register };
