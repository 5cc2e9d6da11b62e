'use strict';
// The profile area of the stand-in backend, per signed-in user: the credit balance (in any reply
// form a test sets), account deletion, product-education progress, device sessions, the runtime
// target. Every route but the balance needs a valid access token.

const { userForToken, authState } = require('./auth');

const DEFAULT_BALANCE = { balanceCredits: 120, reservedCredits: 20, availableCredits: 100 };
const ACTIONS = ['start', 'complete_lesson', 'dismiss_lesson', 'acknowledge_tip', 'complete', 'skip'];

function profileState(state) {
  if (!state.profile) {
    const saved = state.load('profile', {});
    state.profile = {
      balances: saved.balances || {}, // user id -> { reply } or { balance, wrap }
      education: saved.education || {}, // user id -> progress
      sessions: saved.sessions || {}, // user id -> [session]
      runtime: saved.runtime || {}, // user id -> { target, runtimeId, wsUrl }
      onboarding: saved.onboarding || {}, // user id -> { draft, completed }
    };
  }
  return state.profile;
}

function persist(state) {
  state.save('profile', profileState(state));
}

function forget(p, userId) {
  for (const area of ['balances', 'education', 'sessions', 'runtime', 'onboarding']) delete p[area][userId];
}

function register(router, state) {
  const p = profileState(state);

  // Runs the handler with the signed-in user, or answers 401.
  const signedIn = (handler) => (ctx) => {
    const user = userForToken(state, ctx.bearer());
    if (!user) return ctx.reply(401, undefined, 'Unauthorized');
    return handler(ctx, user);
  };

  // Without a token the stand-in answers the default balance, as its chat tests expect.
  router.get('/billing/credits/balance', (ctx) => {
    const user = userForToken(state, ctx.bearer());
    const form = user ? p.balances[user.id] : undefined;
    if (form && form.reply !== undefined) return ctx.json(200, form.reply);
    const balance = form ? form.balance : DEFAULT_BALANCE;
    if (form && form.wrap === false) return ctx.json(200, { statusCode: 200, message: 'Success', ...balance });
    return ctx.reply(200, balance);
  });

  router.post('/auth/account/delete', signedIn((ctx, user) => {
    const a = authState(state);
    delete a.users[user.id];
    for (const [token, entry] of state.tokens) if (entry.userId === user.id) state.tokens.delete(token);
    for (const [token, entry] of Object.entries(a.refreshTokens)) if (entry.userId === user.id) delete a.refreshTokens[token];
    state.save('auth', { users: a.users, refreshTokens: a.refreshTokens, nextUserId: a.nextUserId,
      tokens: Object.fromEntries(state.tokens) });
    forget(p, user.id);
    persist(state);
    return ctx.reply(200, { deleted: true, reason: (ctx.body || {}).reason || null }, 'Account deleted');
  }));

  const progressOf = (userId) => p.education[userId] || {
    version: 1, status: 'not_started', completedLessonIds: [], dismissedLessonIds: [], acknowledgedTipIds: [],
  };
  // Reply forms a test seeds per user (kept in memory only), and PATCH replies held until released.
  const educationForms = {}; // user id -> { progress?, enabled?, wrap }
  const heldPatches = [];
  let holdPatches = false;
  const educationReply = (ctx, userId, progress) => {
    const form = educationForms[userId];
    if (!form) return ctx.reply(200, { progress, enabled: true });
    const payload = {};
    if ('progress' in form) payload.progress = form.progress === 'stored' ? progress : form.progress;
    if ('enabled' in form) payload.enabled = form.enabled;
    // Without "data": the payload at the top level of the envelope.
    if (form.wrap === false) return ctx.json(200, { statusCode: 200, message: 'Success', ...payload });
    return ctx.reply(200, payload);
  };
  // POST /__control/education/seed {"email", "stored": {...}, "progress": <any>, "enabled": <any>,
  // "wrap": false}: "stored" becomes the user's progress on the server; "progress" (any value, or
  // "stored" for the stored one) and "enabled" are what the replies carry, each left out when
  // absent; "wrap" false answers without "data". {"email", "clear": true} drops the form.
  router.post('/__control/education/seed', (ctx) => {
    const b = ctx.body || {};
    const a = authState(state);
    const user = Object.values(a.users).find((u) => u.email === b.email);
    if (!user) return ctx.json(404, { ok: false, error: 'No such user' });
    if (b.stored !== undefined) {
      p.education[user.id] = b.stored;
      persist(state);
    }
    if (b.clear) delete educationForms[user.id];
    else if ('progress' in b || 'enabled' in b || b.wrap === false) {
      const form = { wrap: b.wrap !== false };
      if ('progress' in b) form.progress = b.progress;
      if ('enabled' in b) form.enabled = b.enabled;
      educationForms[user.id] = form;
    }
    return ctx.json(200, { ok: true, userId: user.id });
  });
  // POST /__control/education/hold {"on": true}: PATCH replies wait (the change is made at once);
  // POST /__control/education/release: every waiting reply goes out, in order, and holding stops.
  router.post('/__control/education/hold', (ctx) => {
    holdPatches = (ctx.body || {}).on !== false;
    ctx.json(200, { ok: true });
  });
  router.post('/__control/education/release', (ctx) => {
    holdPatches = false;
    const count = heldPatches.length;
    for (const send of heldPatches.splice(0)) send();
    ctx.json(200, { ok: true, released: count });
  });
  router.get('/__control/education/held', (ctx) => ctx.json(200, { held: heldPatches.length }));

  router.get('/users/product-education', signedIn((ctx, user) => educationReply(ctx, user.id, progressOf(user.id))));
  router.patch('/users/product-education', signedIn((ctx, user) => {
    const b = ctx.body || {};
    if (b.version !== 1) return ctx.reply(400, undefined, 'Unsupported version');
    if (!ACTIONS.includes(b.action)) return ctx.reply(400, undefined, 'Unknown action');
    const progress = JSON.parse(JSON.stringify(progressOf(user.id)));
    const add = (list, id) => { if (id && !list.includes(id)) list.push(id); };
    if (b.action === 'start' && progress.status === 'not_started') progress.status = 'in_progress';
    if (b.action === 'complete_lesson') {
      if (!b.lessonId) return ctx.reply(400, undefined, 'A lesson id is needed');
      add(progress.completedLessonIds, b.lessonId);
      progress.lastLessonId = b.lessonId;
    }
    if (b.action === 'dismiss_lesson') {
      if (!b.lessonId) return ctx.reply(400, undefined, 'A lesson id is needed');
      add(progress.dismissedLessonIds, b.lessonId);
    }
    if (b.action === 'acknowledge_tip') {
      if (!b.tipId) return ctx.reply(400, undefined, 'A tip id is needed');
      add(progress.acknowledgedTipIds, b.tipId);
    }
    if (b.action === 'complete') progress.status = 'completed';
    if (b.action === 'skip') progress.status = 'skipped';
    p.education[user.id] = progress;
    persist(state);
    if (!holdPatches) return educationReply(ctx, user.id, progress);
    return new Promise((resolve) => heldPatches.push(() => {
      educationReply(ctx, user.id, progress);
      resolve();
    }));
  }));

  const sessionsOf = (userId) => {
    if (!p.sessions[userId]) {
      p.sessions[userId] = [
        { id: 'sess-current', deviceName: 'This computer', platform: 'linux', current: true, lastActiveAt: new Date().toISOString() },
        { id: 'sess-phone', deviceName: 'Phone', platform: 'ios', current: false, lastActiveAt: '2026-01-02T10:00:00.000Z' },
      ];
    }
    return p.sessions[userId];
  };
  router.get('/devices/sessions', signedIn((ctx, user) => ctx.reply(200, { sessions: sessionsOf(user.id) })));
  router.delete('/devices/sessions/:id', signedIn((ctx, user) => {
    const list = sessionsOf(user.id);
    if (!list.some((s) => s.id === ctx.params.id)) return ctx.reply(404, undefined, 'Session not found');
    p.sessions[user.id] = list.filter((s) => s.id !== ctx.params.id);
    persist(state);
    return ctx.reply(200, { revoked: ctx.params.id });
  }));

  const runtimeOf = (userId) => p.runtime[userId] || { target: 'cloud' };
  router.get('/compute/target', signedIn((ctx, user) => ctx.reply(200, runtimeOf(user.id))));
  router.patch('/compute/target', signedIn((ctx, user) => {
    if ((ctx.body || {}).target !== 'cloud') return ctx.reply(400, undefined, 'Only the cloud target can be set');
    p.runtime[user.id] = { target: 'cloud' };
    persist(state);
    return ctx.reply(200, p.runtime[user.id]);
  }));
  router.post('/compute/hosted-runtime/register', signedIn((ctx, user) => {
    const b = ctx.body || {};
    if (typeof b.wsUrl !== 'string' || !/^wss?:\/\//.test(b.wsUrl.trim())) return ctx.reply(400, undefined, 'A ws:// or wss:// address is needed');
    p.runtime[user.id] = { target: 'self_hosted', runtimeId: b.runtimeId || `rt-${user.id}`, wsUrl: b.wsUrl };
    persist(state);
    return ctx.reply(200, p.runtime[user.id]);
  }));
  router.delete('/compute/hosted-runtime', signedIn((ctx, user) => {
    p.runtime[user.id] = { target: 'cloud' };
    persist(state);
    return ctx.reply(200, p.runtime[user.id]);
  }));

  // Test switch: the balance reply of a user, {"email", "reply": <the whole body>} or
  // {"email", "balance": {...}, "wrap": false} (the keys at the top level instead of under "data").
  router.post('/__control/billing/balance', (ctx) => {
    const { email, reply, balance, wrap } = ctx.body || {};
    const user = Object.values(authState(state).users).find((u) => u.email === email);
    if (!user) return ctx.json(404, { error: 'no user' });
    p.balances[user.id] = reply !== undefined ? { reply } : { balance: balance || DEFAULT_BALANCE, wrap };
    persist(state);
    return ctx.json(200, { ok: true });
  });
}

module.exports = { register };
