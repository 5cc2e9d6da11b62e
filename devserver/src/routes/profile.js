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

  // Stored progress for the course's named cases: a server that lacks what the device completed
  // (nothing recorded), and one "in_progress" with a lesson done, to meet a device that skipped.
  const SCENARIOS = {
    lacking_local_completions: {
      version: 1, status: 'not_started', completedLessonIds: [], dismissedLessonIds: [], acknowledgedTipIds: [],
    },
    in_progress_one_lesson: {
      version: 1, status: 'in_progress', completedLessonIds: ['at_mini_apps'], dismissedLessonIds: [],
      acknowledgedTipIds: [], lastLessonId: 'at_mini_apps',
    },
  };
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
  // "scenario" names a stored progress of the course's cases (see SCENARIOS); it sets "stored".
  router.post('/__control/education/seed', (ctx) => {
    const b = ctx.body || {};
    const a = authState(state);
    const user = Object.values(a.users).find((u) => u.email === b.email);
    if (!user) return ctx.json(404, { ok: false, error: 'No such user' });
    if (b.scenario !== undefined && !(b.scenario in SCENARIOS)) {
      return ctx.json(400, { ok: false, error: 'No such scenario' });
    }
    const stored = b.scenario !== undefined ? JSON.parse(JSON.stringify(SCENARIOS[b.scenario])) : b.stored;
    if (stored !== undefined) {
      p.education[user.id] = stored;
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

  // The sessions in the keys the client reads, with "current" in the forms it meets (true, and
  // "yes" and 1 which do not mark the device in use), times with "T" and with a blank, a session
  // with neither model nor OS, and one with a blank id that the client drops.
  const defaultSessions = () => [
    { sessionId: 'sess-current', model: 'Desktop', os: 'Linux', appName: 'Osvara', appVersion: '1.0.0',
      ipAddress: '127.0.0.1', lastSeenAt: new Date().toISOString(), current: true,
      deviceId: 'dev-1', userAgent: 'Osvara/1.0', createdAt: '2026-01-01T08:00:00.000Z' },
    { sessionId: 'sess-mac', model: 'MacBook Pro', os: 'macOS 14.5', appName: 'Osvara', appVersion: '0.9.2',
      ipAddress: '10.0.0.5', lastSeenAt: '2026-01-02 10:00:00', current: 'yes' },
    { sessionId: 'sess-phone', model: 'iPhone 15', os: 'iOS 17.4', lastSeenAt: '2026-01-01T00:30:00+00:00', current: 1 },
    { sessionId: 'sess-unknown', current: false },
    { sessionId: '   ', model: 'Ghost', current: false },
  ];
  const sessionsOf = (userId) => {
    if (!p.sessions[userId]) p.sessions[userId] = defaultSessions();
    return p.sessions[userId];
  };
  const isCurrent = (s) => s.current === true || String(s.current).toLowerCase() === 'true';
  router.get('/devices/sessions', signedIn((ctx, user) => ctx.reply(200, { sessions: sessionsOf(user.id) })));
  router.delete('/devices/sessions/:id', signedIn((ctx, user) => {
    const list = sessionsOf(user.id);
    const session = list.find((s) => s.sessionId === ctx.params.id);
    if (!session) return ctx.reply(404, undefined, 'Session not found');
    p.sessions[user.id] = list.filter((s) => s !== session);
    persist(state);
    // Revoking the device in use ends its access and refresh tokens.
    if (isCurrent(session)) {
      const a = authState(state);
      for (const [token, entry] of state.tokens) if (entry.userId === user.id) state.tokens.delete(token);
      for (const [token, entry] of Object.entries(a.refreshTokens)) if (entry.userId === user.id) delete a.refreshTokens[token];
      state.save('auth', { users: a.users, refreshTokens: a.refreshTokens, nextUserId: a.nextUserId,
        tokens: Object.fromEntries(state.tokens) });
    }
    return ctx.reply(200, { revoked: ctx.params.id });
  }));
  // POST /__control/devices/sessions {"email", "sessions": [...]} sets a user's list as given;
  // {"email", "currentAs": <any>} writes the device in use's "current" in that form.
  router.post('/__control/devices/sessions', (ctx) => {
    const b = ctx.body || {};
    const user = Object.values(authState(state).users).find((u) => u.email === b.email);
    if (!user) return ctx.json(404, { error: 'no user' });
    if (Array.isArray(b.sessions)) p.sessions[user.id] = b.sessions;
    if ('currentAs' in b) {
      const list = sessionsOf(user.id);
      const mine = list.find((s) => s.sessionId === 'sess-current');
      if (mine) mine.current = b.currentAs;
    }
    persist(state);
    return ctx.json(200, { ok: true, sessions: sessionsOf(user.id) });
  });

  // The runtime target as the client reads it: {target: "cloud" | "hosted", hosted: {runtimeId}}.
  // A test can ask for the odd forms: "odd" answers " HOSTED " with the id 42, "invalid" a target
  // "hybrid" (the change is made all the same).
  const runtimeForms = {}; // user id -> "odd" | "invalid"
  const runtimeOf = (userId) => p.runtime[userId] || { target: 'cloud' };
  const runtimeReply = (ctx, userId) => {
    const r = runtimeOf(userId);
    const form = runtimeForms[userId];
    if (form === 'odd') return ctx.reply(200, { target: ' HOSTED ', hosted: { runtimeId: 42 } });
    if (form === 'invalid') return ctx.reply(200, { target: 'hybrid' });
    const body = { target: r.target };
    if (r.target === 'hosted') body.hosted = { runtimeId: r.runtimeId, wsUrl: r.wsUrl };
    return ctx.reply(200, body);
  };
  router.get('/compute/target', signedIn((ctx, user) => runtimeReply(ctx, user.id)));
  router.patch('/compute/target', signedIn((ctx, user) => {
    if ((ctx.body || {}).target !== 'cloud') return ctx.reply(400, undefined, 'Only the cloud target can be set');
    // The registered runtime stays known; the account routes to the cloud.
    p.runtime[user.id] = { ...runtimeOf(user.id), target: 'cloud' };
    persist(state);
    return runtimeReply(ctx, user.id);
  }));
  router.post('/compute/hosted-runtime/register', signedIn((ctx, user) => {
    const b = ctx.body || {};
    if (typeof b.wsUrl !== 'string' || !/^wss?:\/\//.test(b.wsUrl.trim())) return ctx.reply(400, undefined, 'A ws:// or wss:// address is needed');
    p.runtime[user.id] = { target: 'hosted', runtimeId: b.runtimeId || `rt-${user.id}`, wsUrl: b.wsUrl };
    persist(state);
    return runtimeReply(ctx, user.id);
  }));
  router.delete('/compute/hosted-runtime', signedIn((ctx, user) => {
    p.runtime[user.id] = { target: 'cloud' };
    persist(state);
    return runtimeReply(ctx, user.id);
  }));
  // POST /__control/runtime/form {"email", "form": "odd" | "invalid" | null}.
  router.post('/__control/runtime/form', (ctx) => {
    const b = ctx.body || {};
    const user = Object.values(authState(state).users).find((u) => u.email === b.email);
    if (!user) return ctx.json(404, { error: 'no user' });
    if (b.form) runtimeForms[user.id] = b.form;
    else delete runtimeForms[user.id];
    return ctx.json(200, { ok: true });
  });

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
