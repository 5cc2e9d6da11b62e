'use strict';
// The agent store: "/saas-store/catalog" with agents in every state the client tells apart, pack
// details, and pack operations (enable, sync, disable, rollback, update) that advance on a timer and
// are sent as "saas.operation.updated" with rising generations.
// Control: POST /__control/store {"failing": true, "slowMs": 2000, "textPrice": true, "emptyBody": true,
// "stepMs": 150} sets switches (omitted keys keep their value); POST /__control/store/reset restores
// the catalog; POST /__control/store/enable {"packId": "..."} starts an enable as another device would.
// {"mentionAgents": true} adds five agents whose names begin with "Res", one per state the composer's
// picker tells apart; {"enableReply": "operation" | "instant" | "fail" | "noOperation"} chooses how an
// enable answers: an operation that later events finish (the default), ready at once, a refusal, or
// a success without an operation.
// {"operationScript": "normal" | "waitRuntime" | "fail"} chooses how operations run: through every
// state with download percentages and sizes, first waiting for the runtime, or failing while
// downloading with a code, a stage and a cause. {"syncReply": "failedEntry"} answers a sync with a
// list holding a failed entry; {"finalizeReply": "ok" | "notOk" | "reconnect"} answers
// "/saas-store/google-workspace/finalize"; GET "/__control/store/finalized" gives the last finalize's
// server code and the scopes the OAuth stand-in granted it. Connecting a provider of "workspace-mail" asks for a
// Google Workspace authorisation with scopes.
// Reviews: "/saas-store/packs/<id>/reviews" gives pages of at most "limit" (20) of 45 reviews, the
// viewer's own first, with "nextCursor" while more follow, the viewer's own review and whether the
// viewer should be asked for a rating (until the prompt was shown or a rating saved); PUT
// ".../review" saves the viewer's rating, DELETE removes it, POST ".../reviews/<id>/report" reports
// another's review, POST ".../rating-prompt/shown" records the prompt. {"viewerCanRate": false}
// gives a viewer who may not rate. Logos the server draws itself: "/__store/logos/<name>.png",
// ".svg" (also with "?v=2") and "broken.png", which fails.
// POST "/creator-market/ai-tools/<id>/acquire" {"expectedPriceCents"} adds a creator's AI tool to
// the library; a price that differs from the pack's, or {"acquireConflict": true} (which also raises
// the price), answers 409 "Price changed". "Calendar" carries several examples, showcase images and
// a video; "Writer" has an update.

const STEPS = ['queued', 'resolving', 'downloading', 'downloading', 'verifying', 'activating', 'ready'];
const FULL_STEPS = ['queued', 'resolving', 'starting_runtime', 'downloading', 'downloading', 'downloading',
  'verifying', 'extracting', 'health_checking', 'activating', 'ready'];
const TOTAL_BYTES = 41943040;
const REVIEW_COUNT = 45;
const OTHER_NAMES = ['Grace', 'Ada', 'Linus', 'Mira', 'Omar'];
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==', 'base64');
const SVG = '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">'
  + '<rect width="24" height="24" rx="6" fill="#3366FF"/><circle cx="12" cy="12" r="6" fill="#FFFFFF"/></svg>';

function entry(id, name, category, fields = {}, manifest = {}) {
  return {
    manifest: {
      id, name, category, version: '1.0.0', logoUrl: `https://cdn.osvara.test/logos/${id}.png`,
      description: `${name} works for you inside Osvara.`,
      providers: [], discovery: { keywords: [name.toLowerCase()], intents: [], synonyms: [], examples: [] },
      presentation: { featuredPrompt: `Try ${name}`, examplePrompts: [`Ask ${name} for a summary`],
        storefront: { tagline: `${name}, ready when you are`, accentHex: '#3366FF' } },
      billing: { tier: 'free' },
      ...manifest,
    },
    creatorName: 'Osvara Labs', acquisitionPriceCents: 0, acquisitionPriceCredits: 0, acquired: true,
    installed: false, enabled: false, hasUpdate: false, runtimeReady: false, runtimeStatus: 'skipped',
    runtimeHealth: 'unknown', connectionStatus: [], storeMetrics: { installCount: 120, ratingAverage: 4.5, ratingCount: 12 },
    ...fields,
  };
}

const READY = { installed: true, enabled: true, runtimeReady: true, installedVersion: '1.0.0',
  activeRuntimeVersion: '1.0.0', runtimeStatus: 'ready', runtimeHealth: 'healthy', runtimeLifecycle: 'active' };

function seedCatalog() {
  return [
    entry('free-notes', 'Notes', 'productivity', { acquired: false }, { logoUrl: '/__store/logos/notes.png' }),
    entry('priced-research', 'Deep Research', 'deep_research',
      { acquired: false, acquisitionPriceCents: 499, acquisitionPriceCredits: 50 }, { billing: { tier: 'paid' } }),
    entry('acquired-travel', 'Trip Planner', 'travel'),
    entry('disabled-budget', 'Budget', 'finance', { installed: true, enabled: false, installedVersion: '1.0.0' }),
    entry('ready-calendar', 'Calendar', 'work', READY, {
      logoUrl: '/__store/logos/calendar.svg',
      presentation: { featuredPrompt: 'What is on my calendar today?',
        details: 'Calendar reads and plans your schedule. It finds free time, drafts invitations and keeps '
          + 'your week in order, so that meetings land where they fit and nothing is double booked.',
        examplePrompts: ['Find a free hour for a call with Ada this week', 'Move my 3 pm meeting to tomorrow',
          42, '   '],
        showcase: [
          { prompt: 'Plan my week', mediaUrl: 'https://cdn.osvara.test/showcase/week.png', mediaType: 'image' },
          { prompt: 'Show the day as a video', mediaUrl: 'https://cdn.osvara.test/showcase/day.mp4', mediaType: 'video' },
          { prompt: 'Not shown', mediaUrl: 'http://cdn.osvara.test/plain.png', mediaType: 'image' }],
        storefront: { tagline: 'Calendar, ready when you are', accentHex: '#3366FF' } },
      providers: [{ id: 'gcal', name: 'Google Calendar', capabilities: ['read_calendar', 'write_calendar'],
        logoUrl: 'https://cdn.osvara.test/logos/gcal.png' }],
    }),
    entry('update-writer', 'Writer', 'work', { ...READY, hasUpdate: true, latestVersion: '2.0.0' }),
    entry('offline-files', 'Files', 'productivity', { ...READY, runtimeStatus: 'unavailable', runtimeLifecycle: 'offline' }),
    entry('pending-shop', 'Shopping', 'shopping', { ...READY, runtimeReady: false, activeRuntimeVersion: null,
      runtimeStatus: 'pending' }),
    entry('failed-music', 'Music', 'entertainment', { ...READY, runtimeReady: false, runtimeStatus: 'failed',
      runtimeHealth: 'unhealthy', runtimeError: 'The runtime could not start this agent.' },
      { logoUrl: '/__store/logos/broken.png' }),
    entry('incompatible-video', 'Video', 'media', { installed: true, enabled: false, runtimeStatus: 'incompatible',
      runtimeError: 'This agent needs a newer Osvara runtime.' }),
    entry('soon-social', 'Social', 'social', {}, {
      providers: [{ id: 'x', name: 'X', status: 'coming_soon', capabilities: ['post'] },
        { id: 'threads', name: 'Threads', status: 'coming_soon', capabilities: ['post'] }],
    }),
    entry('workspace-mail', 'Mail', 'work', { ...READY, connectionStatus: [
      { providerId: 'gmail', status: 'connected', mode: 'app' },
      { providerId: 'gdrive', status: 'disconnected', lastError: 'Access was revoked.', mode: 'app' }] }, {
      logoUrl: '/__store/logos/mail.svg?v=2',
      providers: [{ id: 'gmail', name: 'Gmail', capabilities: ['read_mail', 'send_mail'] },
        { id: 'gdrive', name: 'Google Drive', capabilities: ['read_files'] }],
      auth: { type: 'google-workspace', connectionModel: 'single-connection', providerIds: ['gmail', 'gdrive'],
        consentClient: 'google-sign-in' },
    }),
  ];
}

// Five agents that "@res" finds: addable (two), disabled but entitled, runtime not ready, not entitled.
function mentionAgents() {
  return [
    entry('research-assistant', 'Research Assistant', 'work', READY),
    entry('resume-writer', 'Resume Writer', 'work', { installed: true, enabled: false, installedVersion: '1.0.0' }),
    entry('reservations', 'Reservations', 'travel', { ...READY, runtimeReady: false, activeRuntimeVersion: null,
      runtimeStatus: 'pending' }),
    entry('resale-scout', 'Resale Scout', 'shopping', { acquired: false }),
    entry('restaurant-finder', 'Restaurant Finder', 'travel', READY),
  ];
}

const CATEGORIES = [
  { key: 'work', label: 'Work' }, { key: 'productivity', label: 'Productivity' }, { key: 'travel', label: 'Travel' },
  { key: 'finance', label: 'Finance' }, { key: 'deep_research', label: 'Deep Research' },
];
const STOREFRONT = {
  version: 1, heroPackId: 'ready-calendar', heroSkillId: '',
  sections: [
    { id: 'featured', title: 'Featured', layout: 'hero', packIds: ['ready-calendar', 'workspace-mail'], skillIds: [] },
    { id: 'new', title: 'New and noteworthy', packIds: ['free-notes', 'priced-research', 'soon-social'], skillIds: [] },
  ],
};

function defaultSwitches() {
  return { failing: false, slowMs: 0, textPrice: false, emptyBody: false, stepMs: 150, mentionAgents: false,
    enableReply: 'operation', operationScript: 'normal', syncReply: 'ok', finalizeReply: 'ok', viewerCanRate: true,
    acquireConflict: false };
}

// The reviews of other users, newest first.
function otherReviews() {
  const out = [];
  for (let i = 0; i < REVIEW_COUNT; i += 1) {
    out.push({ id: `rev-${i + 1}`, rating: (i % 5) + 1, text: i % 3 === 0 ? '' : `Review number ${i + 1}.`,
      isMine: false, reviewer: { firstName: OTHER_NAMES[i % OTHER_NAMES.length], avatarUrl: '' } });
  }
  return out;
}

// A pack as sent: the logos this server draws get its own address.
function sent(p, ctx) {
  const logo = p.manifest.logoUrl || '';
  if (!logo.startsWith('/')) return { ...p };
  return { ...p, manifest: { ...p.manifest, logoUrl: `http://${ctx.req.headers.host || '127.0.0.1'}${logo}` } };
}

function register(router, state, io) {
  const store = { packs: seedCatalog(), operations: new Map(), seq: 0,
    switches: defaultSwitches() };
  const listed = () => (store.switches.mentionAgents ? store.packs.concat(store.extra) : store.packs);
  const pack = (id) => listed().find((p) => p.manifest.id === id);
  store.extra = mentionAgents();
  store.reviews = new Map(); // pack id -> { mine, promptShown, others, reports }
  store.authSessions = new Map(); // authorisation session id -> { packId, providerId }
  const reviewsOf = (id) => {
    if (!store.reviews.has(id)) store.reviews.set(id, { mine: null, promptShown: false, others: otherReviews(), reports: [] });
    return store.reviews.get(id);
  };
  const emit = (op) => { if (io.gateway) io.gateway.emit('saas.operation.updated', { operation: { ...op } }); };

  function finish(op) {
    const p = pack(op.packId);
    if (!p || op.state !== 'ready') return;
    if (op.kind === 'disable') Object.assign(p, { enabled: false, runtimeReady: false, activeRuntimeVersion: null });
    else if (op.kind === 'update') Object.assign(p, { hasUpdate: false, installedVersion: p.latestVersion, activeRuntimeVersion: p.latestVersion });
    else Object.assign(p, READY, { installedVersion: p.installedVersion || '1.0.0' });
  }

  function advance(op) {
    if (['cancelled', 'ready', 'failed'].includes(op.state)) return;
    op.step += 1;
    op.generation += 1;
    op.lastProgressAt = new Date().toISOString();
    if (op.script === 'normal') {
      op.state = STEPS[Math.min(op.step, STEPS.length - 1)];
      op.percentage = op.state === 'downloading' ? (op.step === 2 ? 40 : 100) : op.percentage;
      op.downloadedBytes = Math.round((op.percentage || 0) * 1000);
    } else {
      const steps = op.script === 'waitRuntime' ? ['queued', 'waiting_for_runtime', ...FULL_STEPS.slice(1)] : FULL_STEPS;
      op.state = steps[Math.min(op.step, steps.length - 1)];
      if (op.state === 'downloading') {
        const done = steps.slice(0, op.step + 1).filter((x) => x === 'downloading').length;
        op.percentage = [33.5, 67, 100][done - 1];
        op.totalBytes = TOTAL_BYTES;
        op.downloadedBytes = Math.round((TOTAL_BYTES * op.percentage) / 100);
        if (op.script === 'fail' && done === 2) {
          op.state = 'failed';
          op.error = { code: 'OCI_TOKEN_REQUEST_FAILED', message: 'The registry refused the token.',
            stage: 'layer_pull', causeCode: 'ECONNRESET' };
        }
      }
    }
    finish(op);
    emit(op);
    if (!['ready', 'failed'].includes(op.state)) op.timer = setTimeout(() => advance(op), store.switches.stepMs);
  }

  function start(packId, kind) {
    store.seq += 1;
    const op = { operationId: `op-${store.seq}`, packId, kind, state: 'queued', generation: 1, step: 0,
      downloadedBytes: 0, totalBytes: 100000, percentage: null, attempt: 1, script: store.switches.operationScript };
    store.operations.set(op.operationId, op);
    emit(op);
    op.timer = setTimeout(() => advance(op), store.switches.stepMs);
    return op;
  }

  const view = (op) => (op ? { ...op, timer: undefined, step: undefined, script: undefined } : null);

  router.get('/saas-store/catalog', async (ctx) => {
    const s = store.switches;
    if (s.slowMs) await new Promise((r) => setTimeout(r, s.slowMs));
    if (s.failing) return ctx.reply(503, undefined, 'The store is unavailable');
    if (s.emptyBody) { ctx.res.writeHead(200, { 'content-type': 'application/json' }); ctx.res.end(); return undefined; }
    const catalog = listed().map((p) => sent(p, ctx));
    if (s.textPrice) catalog.push(entry('text-price', 'Odd Price', 'work', { acquisitionPriceCents: '4.99' }));
    return ctx.reply(200, { catalog, categories: CATEGORIES, storefront: STOREFRONT });
  });
  router.get('/saas-store/packs/:id', (ctx) => {
    const p = pack(ctx.params.id);
    if (!p) return ctx.reply(404, undefined, 'Agent not found');
    return ctx.reply(200, { pack: sent(p, ctx), inventory: ctx.query.inventory === 'live' ? 'live' : 'passive' });
  });
  for (const kind of ['enable', 'sync', 'disable', 'rollback', 'update']) {
    router.post(`/saas-store/packs/:id/${kind}`, (ctx) => {
      const p = pack(ctx.params.id);
      if (!p) return ctx.reply(404, undefined, 'Agent not found');
      if (kind === 'sync' && store.switches.syncReply === 'failedEntry') {
        return ctx.reply(200, { message: 'Sync finished with errors', sync: [
          { providerId: 'gmail', status: 'ok' },
          { providerId: 'gdrive', status: ' FAILED ', errorCode: 'TOKEN_EXPIRED', errorMessage: 'Google Drive access expired.' }] });
      }
      const reply = kind === 'enable' ? store.switches.enableReply : 'operation';
      if (reply === 'fail') return ctx.reply(409, undefined, 'The agent could not be enabled');
      if (reply === 'instant' || reply === 'noOperation') {
        Object.assign(p, READY, { installedVersion: p.installedVersion || '1.0.0' });
        return ctx.reply(200, reply === 'instant' ? { operation: { packId: p.manifest.id, kind, state: 'ready' } } : {});
      }
      return ctx.reply(202, { operation: view(start(ctx.params.id, kind)) });
    });
  }
  router.post('/creator-market/ai-tools/:id/acquire', (ctx) => {
    const p = pack(ctx.params.id);
    if (!p) return ctx.reply(404, undefined, 'AI tool not found');
    const expected = (ctx.body || {}).expectedPriceCents;
    if (store.switches.acquireConflict) {
      store.switches.acquireConflict = false;
      p.acquisitionPriceCents += 100;
      p.acquisitionPriceCredits += 10;
      return ctx.reply(409, undefined, 'Price changed');
    }
    if (!Number.isInteger(expected) || expected !== p.acquisitionPriceCents) return ctx.reply(409, undefined, 'Price changed');
    p.acquired = true;
    return ctx.reply(200, { acquired: true, packId: p.manifest.id });
  });
  router.get('/saas-store/packs/:id/reviews', (ctx) => {
    if (!pack(ctx.params.id)) return ctx.reply(404, undefined, 'Agent not found');
    const r = reviewsOf(ctx.params.id);
    const all = r.mine ? [r.mine, ...r.others] : r.others;
    const limit = Math.max(1, Math.min(50, Number.parseInt(ctx.query.limit, 10) || 20));
    const offset = Math.max(0, Number.parseInt(String(ctx.query.cursor || '').trim(), 10) || 0);
    const reviews = all.slice(offset, offset + limit);
    const counts = { 1: 0, 2: 0, 3: 0, 4: 0, 5: 0 };
    for (const review of all) counts[review.rating] += 1;
    const average = all.reduce((sum, review) => sum + review.rating, 0) / all.length;
    const canRate = store.switches.viewerCanRate !== false;
    return ctx.reply(200, {
      metrics: { installCount: 120, ratingAverage: Math.round(average * 10) / 10, ratingCount: all.length },
      distribution: counts, reviews, nextCursor: offset + limit < all.length ? String(offset + limit) : null,
      writesEnabled: true,
      viewer: { canRate, eligibilityMessage: canRate ? '' : 'Use this Agent in a chat before rating it.',
        currentReview: r.mine, shouldPrompt: canRate && !r.promptShown && !r.mine },
    });
  });
  router.delete('/saas-store/packs/:id/review', (ctx) => {
    if (!pack(ctx.params.id)) return ctx.reply(404, undefined, 'Agent not found');
    const r = reviewsOf(ctx.params.id);
    if (!r.mine) return ctx.reply(404, undefined, 'You have not rated this agent');
    r.mine = null;
    return ctx.reply(200, { deleted: true });
  });
  router.post('/saas-store/packs/:id/reviews/:reviewId/report', (ctx) => {
    if (!pack(ctx.params.id)) return ctx.reply(404, undefined, 'Agent not found');
    const r = reviewsOf(ctx.params.id);
    const reason = String((ctx.body || {}).reason || '');
    if (!['spam', 'abusive', 'irrelevant', 'other'].includes(reason)) return ctx.reply(400, undefined, 'Unknown reason');
    if (!r.others.some((review) => review.id === ctx.params.reviewId)) return ctx.reply(404, undefined, 'Review not found');
    r.reports.push({ reviewId: ctx.params.reviewId, reason });
    return ctx.reply(200, { reported: true });
  });
  router.post('/saas-store/packs/:id/providers/:providerId/action', (ctx) => {
    const p = pack(ctx.params.id);
    if (!p) return ctx.reply(404, undefined, 'Agent not found');
    const action = String((ctx.body || {}).action || '');
    const providerId = ctx.params.providerId;
    if (action === 'connect' && p.manifest.auth && p.manifest.auth.type === 'google-workspace') {
      store.seq += 1;
      const sessionId = `auth-${store.seq}`;
      store.authSessions.set(sessionId, { packId: p.manifest.id, providerId });
      return ctx.reply(200, { requiresAuth: true, authType: 'google-workspace', authSessionId: sessionId, providerId,
        action, requestedScopes: [' https://www.googleapis.com/auth/gmail.readonly ', '',
          'https://www.googleapis.com/auth/drive.readonly'], message: 'Sign in with Google to connect.' });
    }
    const status = action === 'disconnect' ? 'disconnected' : 'connected';
    p.connectionStatus = (p.connectionStatus || []).filter((c) => c.providerId !== providerId)
      .concat([{ providerId, status, mode: 'app' }]);
    return ctx.reply(200, { message: action === 'disconnect' ? 'Disconnected.' : 'Connected.' });
  });
  router.post('/saas-store/google-workspace/finalize', (ctx) => {
    const b = ctx.body || {};
    const session = store.authSessions.get(String(b.authSessionId || ''));
    if (!session) return ctx.reply(404, undefined, 'Unknown authorization session');
    if (!b.serverAuthCode && !b.accessToken) return ctx.reply(400, undefined, 'A server code is needed');
    // What a test reads back: the code and the scopes the OAuth stand-in granted it (null for a
    // code it never issued).
    const grants = (state.oauth && state.oauth.grants) || {};
    store.lastFinalize = { serverAuthCode: String(b.serverAuthCode || ''),
      grantedScope: Object.prototype.hasOwnProperty.call(grants, b.serverAuthCode) ? grants[b.serverAuthCode] : null };
    const reply = store.switches.finalizeReply;
    if (reply === 'reconnect') return ctx.reply(200, { ok: false, errorCode: 'GOOGLE_RECONNECT_REQUIRED', message: '' });
    if (reply === 'notOk') return ctx.reply(200, { ok: false, message: 'Exception: The Google account has no Workspace access.' });
    store.authSessions.delete(String(b.authSessionId));
    const p = pack(session.packId);
    if (p) {
      const ids = (p.manifest.auth && p.manifest.auth.providerIds) || [session.providerId];
      p.connectionStatus = ids.map((providerId) => ({ providerId, status: 'connected', mode: 'app' }));
    }
    return ctx.reply(200, { ok: true });
  });
  router.get('/__store/logos/:name', (ctx) => {
    const name = ctx.params.name;
    if (name === 'broken.png') return ctx.text(500, 'no logo');
    if (/^[a-z0-9-]+\.svg$/.test(name)) {
      ctx.res.writeHead(200, { 'content-type': 'image/svg+xml' });
      ctx.res.end(SVG);
      return undefined;
    }
    if (/^[a-z0-9-]+\.png$/.test(name)) {
      ctx.res.writeHead(200, { 'content-type': 'image/png' });
      ctx.res.end(PNG);
      return undefined;
    }
    return ctx.text(404, 'no logo');
  });
  router.put('/saas-store/packs/:id/review', (ctx) => {
    if (!pack(ctx.params.id)) return ctx.reply(404, undefined, 'Agent not found');
    const b = ctx.body || {};
    if (!Number.isInteger(b.rating) || b.rating < 1 || b.rating > 5) return ctx.reply(400, undefined, 'A rating of 1 to 5 is needed');
    const r = reviewsOf(ctx.params.id);
    r.mine = { id: `rev-mine-${ctx.params.id}`, rating: b.rating, text: String(b.text || ''), isMine: true,
      reviewer: { firstName: 'You', avatarUrl: '' } };
    return ctx.reply(200, { review: r.mine });
  });
  router.post('/saas-store/packs/:id/rating-prompt/shown', (ctx) => {
    if (!pack(ctx.params.id)) return ctx.reply(404, undefined, 'Agent not found');
    reviewsOf(ctx.params.id).promptShown = true;
    return ctx.reply(200, { shown: true, dismissed: Boolean((ctx.body || {}).dismissed) });
  });
  router.get('/saas-store/packs/:id/operations/current', (ctx) => {
    const ops = [...store.operations.values()].filter((o) => o.packId === ctx.params.id && o.state !== 'ready'
      && o.state !== 'cancelled' && o.state !== 'failed');
    ctx.reply(200, { operation: view(ops[ops.length - 1]) });
  });
  router.get('/saas-store/operations/:id', (ctx) => {
    const op = store.operations.get(ctx.params.id);
    return op ? ctx.reply(200, { operation: view(op) }) : ctx.reply(404, undefined, 'Operation not found');
  });
  router.post('/saas-store/operations/:id/cancel', (ctx) => {
    const op = store.operations.get(ctx.params.id);
    if (!op) return ctx.reply(404, undefined, 'Operation not found');
    if (['ready', 'failed', 'cancelled', 'activating'].includes(op.state)) {
      return ctx.reply(409, { operation: view(op) }, 'The operation can no longer be cancelled');
    }
    clearTimeout(op.timer);
    op.state = 'cancelled';
    op.generation += 1;
    emit(op);
    return ctx.reply(200, { operation: view(op) });
  });

  router.post('/__control/store', (ctx) => {
    Object.assign(store.switches, ctx.body || {});
    ctx.json(200, { ok: true, switches: store.switches });
  });
  router.get('/__control/store/finalized', (ctx) => ctx.json(200, store.lastFinalize || {}));
  router.post('/__control/store/reset', (ctx) => {
    store.lastFinalize = null;
    for (const op of store.operations.values()) clearTimeout(op.timer);
    store.packs = seedCatalog();
    store.extra = mentionAgents();
    store.operations.clear();
    store.reviews.clear();
    store.authSessions.clear();
    store.switches = defaultSwitches();
    ctx.json(200, { ok: true });
  });
  // The Discover storefront carries this catalog.
  require('./discover').register(router, state, { catalog: (ctx) => listed().map((p) => sent(p, ctx)),
    categories: CATEGORIES });
  router.post('/__control/store/enable', (ctx) => {
    const packId = String((ctx.body || {}).packId || '');
    if (!pack(packId)) return ctx.json(404, { ok: false });
    return ctx.json(200, { ok: true, operation: view(start(packId, 'enable')) });
  });
}

module.exports = { register };
