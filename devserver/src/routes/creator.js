'use strict';
// Creators' skills: "/creator-public/link-items/skills/<id>" gives a skill's record (bare, no
// envelope), "/creator-market/owned" the user's ownership rows (a bare array, with a skill no longer
// listed), ".../versions" its versions, "/creator-reviews/prompts/<id>/me" the user's review.
// POST ".../buy-with-credits" {"expectedPriceCents"} (409 "Price changed" when it differs or with
// {"buyConflict": true}), ".../claim" (free skills), ".../enable", ".../disable", ".../update";
// PUT and DELETE "/creator-reviews/prompts/<id>" save and remove the user's review.
// Control: POST /__control/creator {"buyConflict": true}; POST /__control/creator/reset.

function seedSkills() {
  return {
    brief: { id: 'brief', title: 'Daily Brief', summary: 'A short brief of your day.',
      details: '# Daily Brief\nGets your **calendar**, mail and _notes_ into one short brief.',
      category: 'productivity', creatorName: 'Ada Labs', version: 3, priceCents: 500, priceCredits: 50,
      logoUrl: '', examples: ['Brief me on today', 'What is left for this week?', 7],
      showcase: [{ prompt: 'Brief me on today', mediaUrl: 'https://cdn.osvara.test/brief.png', mediaType: 'image' }],
      ownerCount: 1500, review: { average: 4.5, ratingCount: 4, distribution: [3, 0, 1],
        reviews: [{ id: 'sr1', rating: 5, text: 'Saves me time.', reviewer: { name: 'Grace', avatarUrl: '' } },
          { id: 'sr2', rating: 4, text: 'Good.' }] } },
    tidy: { id: 'tidy', title: 'Tidy Inbox', summary: 'Sorts your inbox.', priceCents: 0, priceCredits: 0,
      examples: ['Tidy my inbox'], ownerCount: 3 },
  };
}

function register(router) {
  const market = { skills: seedSkills(), owned: new Map(), reviews: new Map(), buyConflict: false };
  // A skill the store no longer lists, still owned by the user.
  const seedOwned = () => {
    market.owned.clear();
    market.owned.set('retired', { promptId: 'retired', enabled: false, pinnedVersion: '1', deliveryVersion: '1',
      prompt: { id: 'retired', title: 'Retired Skill', summary: 'No longer listed.', examples: ['Use it'] } });
  };
  seedOwned();
  const skill = (id) => market.skills[id];
  const owned = (id) => market.owned.get(id);
  const bare = (ctx, status, body) => ctx.json(status, body);
  const fail = (ctx, status, message) => ctx.json(status, { statusCode: status, message });

  router.get('/creator-public/link-items/skills/:id', (ctx) => {
    const s = skill(ctx.params.id);
    return s ? bare(ctx, 200, s) : fail(ctx, 404, 'Skill not found');
  });
  router.get('/creator-market/owned', (ctx) => bare(ctx, 200, [...market.owned.values()]));
  router.get('/creator-market/skills/:id/versions', (ctx) => {
    const row = owned(ctx.params.id);
    if (!row) return fail(ctx, 404, 'Not owned');
    const latest = String((skill(ctx.params.id) || row.prompt || {}).version || row.pinnedVersion || 1);
    return bare(ctx, 200, { pinnedVersion: row.pinnedVersion, deliveryVersion: row.deliveryVersion, latestVersion: latest });
  });
  router.get('/creator-reviews/prompts/:id/me', (ctx) => bare(ctx, 200, market.reviews.get(ctx.params.id) || null));
  const acquire = (ctx, s) => {
    market.owned.set(s.id, { promptId: s.id, enabled: false, pinnedVersion: String(s.version || 1),
      deliveryVersion: String(s.version || 1), prompt: s });
    s.ownerCount = (s.ownerCount || 0) + 1;
    return bare(ctx, 200, { ok: true });
  };
  router.post('/creator-market/skills/:id/buy-with-credits', (ctx) => {
    const s = skill(ctx.params.id);
    if (!s) return fail(ctx, 404, 'Skill not found');
    const expected = (ctx.body || {}).expectedPriceCents;
    if (market.buyConflict) {
      market.buyConflict = false;
      s.priceCents += 100;
      s.priceCredits += 10;
      return fail(ctx, 409, 'Price changed');
    }
    if (!Number.isInteger(expected) || expected !== s.priceCents) return fail(ctx, 409, 'Price changed');
    return acquire(ctx, s);
  });
  router.post('/creator-market/skills/:id/claim', (ctx) => {
    const s = skill(ctx.params.id);
    if (!s) return fail(ctx, 404, 'Skill not found');
    if (s.priceCents) return fail(ctx, 402, 'This skill is not free');
    return acquire(ctx, s);
  });
  for (const action of ['enable', 'disable', 'update']) {
    router.post(`/creator-market/skills/:id/${action}`, (ctx) => {
      const row = owned(ctx.params.id);
      if (!row) return fail(ctx, 404, 'Not owned');
      if (action === 'update') {
        const latest = String((skill(ctx.params.id) || {}).version || row.pinnedVersion);
        row.pinnedVersion = latest;
        row.deliveryVersion = latest;
      } else {
        row.enabled = action === 'enable';
      }
      return bare(ctx, 200, { ok: true });
    });
  }
  router.put('/creator-reviews/prompts/:id', (ctx) => {
    if (!owned(ctx.params.id)) return fail(ctx, 403, 'Own this skill to rate it.');
    const b = ctx.body || {};
    if (!Number.isInteger(b.rating) || b.rating < 1 || b.rating > 5) return fail(ctx, 400, 'A rating of 1 to 5 is needed');
    market.reviews.set(ctx.params.id, { rating: b.rating, text: String(b.text || '') });
    return bare(ctx, 200, { ok: true });
  });
  router.delete('/creator-reviews/prompts/:id', (ctx) => {
    if (!market.reviews.delete(ctx.params.id)) return fail(ctx, 404, 'No review');
    return bare(ctx, 200, { ok: true });
  });
  router.post('/__control/creator', (ctx) => {
    if ((ctx.body || {}).buyConflict !== undefined) market.buyConflict = Boolean(ctx.body.buyConflict);
    ctx.json(200, { ok: true });
  });
  router.post('/__control/creator/reset', (ctx) => {
    market.skills = seedSkills();
    market.reviews.clear();
    market.buyConflict = false;
    seedOwned();
    ctx.json(200, { ok: true });
  });
}

module.exports = { register };
