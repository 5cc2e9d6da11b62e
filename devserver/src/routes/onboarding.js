'use strict';
// The onboarding endpoints of the stand-in backend, per signed-in user: the configuration, the
// time zones (Node's own list, "q" matched ignoring case), the server draft, the completion that
// starts the workspace preparation with "onboarding:progress" events to the user's sockets, the
// status of that preparation and the retry of a preparation that needs help.
//
// Test switches, POST /__control/onboarding with any of:
//   {"provisioning": "steps" | "never" | "help" | "instant"}  how the next completions prepare
//   {"emptyField": true}        the second progress event carries an empty description
//   {"holdStatusMs": 13000}     the status request answers only after that long
//   {"stepMs": 150}             the time between progress events
//   {"catalogVersion": <any>}   the configuration's "catalogVersion" as given (2.6, "2", ...)
//   {"timezones": [<any>]}      the time-zone list as given (blank, padded or non-text entries)
//   {"reset": true}             every switch back to its default
// POST /__control/onboarding/complete {"email": "..."} finishes that user's setup on the server, as
// another device would: the user's onboardingCompleted and the status's entry, without any event.
// Failures of single requests go through /__control/fail.

const { userForToken, authState, persistAuth } = require('./auth');

const DEFAULTS = { provisioning: 'steps', emptyField: false, holdStatusMs: 0, stepMs: 150 };

const STEPS = [
  { phase: 'provisioning', stage: 'memory', title: 'Preparing your memory', description: 'Keeping what you told us ready for your first chat.' },
  { phase: 'provisioning', stage: 'workspace', title: 'Setting up your workspace', description: 'Getting your tools and agents ready.' },
  { phase: 'completed', stage: 'ready', title: 'Your workspace is ready', description: 'Taking you to Osvara.' },
];

function onboardingState(state) {
  if (!state.onboarding) {
    state.onboarding = {
      control: { ...DEFAULTS },
      users: state.load('onboarding', {}), // user id -> { draft, workspace: none|provisioning|help|ready }
      timers: new Map(), // user id -> pending progress timer
    };
  }
  return state.onboarding;
}

function register(router, state, io) {
  const o = onboardingState(state);
  const persist = () => state.save('onboarding', o.users);
  const recordOf = (user) => {
    if (!o.users[user.id]) o.users[user.id] = { draft: null, workspace: user.onboardingCompleted ? 'ready' : 'none' };
    return o.users[user.id];
  };
  const signedIn = (handler) => (ctx) => {
    const user = userForToken(state, ctx.bearer());
    if (!user) return ctx.reply(401, undefined, 'Unauthorized');
    return handler(ctx, user);
  };
  const emitTo = (user, event, data) => {
    for (const socket of io.gateway.sockets()) {
      if (socket.data.user && socket.data.user.id === user.id) socket.emit(event, data);
    }
  };
  const finish = (user) => {
    const record = recordOf(user);
    record.workspace = 'ready';
    user.onboardingCompleted = true;
    persist();
  };
  const prepare = (user) => {
    const record = recordOf(user);
    clearTimeout(o.timers.get(user.id));
    const mode = o.control.provisioning;
    if (mode === 'instant') {
      finish(user);
      return;
    }
    record.workspace = mode === 'help' ? 'help' : 'provisioning';
    persist();
    if (mode === 'help') return;
    const events = STEPS.map((step, i) => (o.control.emptyField && i === 1 ? { ...step, description: '' } : step));
    const send = (i) => {
      if (i >= events.length || (mode === 'never' && i > 0)) {
        if (mode !== 'never') finish(user);
        return;
      }
      emitTo(user, 'onboarding:progress', events[i]);
      o.timers.set(user.id, setTimeout(() => send(i + 1), o.control.stepMs));
    };
    o.timers.set(user.id, setTimeout(() => send(0), o.control.stepMs));
  };

  router.get('/users/onboarding/config', signedIn((ctx) => ctx.reply(200, {
    catalogVersion: o.control.catalogVersion !== undefined ? o.control.catalogVersion : 1,
  })));

  router.get('/users/onboarding/timezones', signedIn((ctx) => {
    const all = o.control.timezones !== undefined ? o.control.timezones : Intl.supportedValuesOf('timeZone');
    const q = String(ctx.query.q || '').trim().toLowerCase();
    const timezones = q ? all.filter((z) => typeof z === 'string' && z.toLowerCase().includes(q)) : all;
    ctx.reply(200, { timezones });
  }));

  router.get('/users/onboarding/status', signedIn(async (ctx, user) => {
    if (o.control.holdStatusMs > 0) await new Promise((resolve) => setTimeout(resolve, o.control.holdStatusMs));
    const record = recordOf(user);
    const ready = record.workspace === 'ready' || user.onboardingCompleted === true;
    ctx.reply(200, {
      workspaceState: ready ? 'ready' : record.workspace,
      interventionRequired: record.workspace === 'help',
      canEnterChat: ready,
    });
  }));

  router.put('/users/onboarding/draft', signedIn((ctx, user) => {
    recordOf(user).draft = ctx.body || {};
    persist();
    ctx.reply(200, { saved: true }, 'Draft saved');
  }));

  router.post('/users/onboarding/complete', signedIn((ctx, user) => {
    const b = ctx.body || {};
    if (b.memorySeedEnabled !== true) return ctx.reply(400, undefined, 'memorySeedEnabled must be true');
    if (b.onboardingVersion !== 12) return ctx.reply(400, undefined, 'Unsupported onboarding version');
    recordOf(user).draft = b;
    if (typeof b.displayName === 'string' && b.displayName.trim()) user.name = b.displayName.trim();
    prepare(user);
    return ctx.reply(200, { accepted: true }, 'Setup received');
  }));

  router.post('/users/onboarding/retry-finalization', signedIn((ctx, user) => {
    const record = recordOf(user);
    if (record.workspace === 'help') {
      o.control.provisioning = o.control.provisioning === 'help' ? 'steps' : o.control.provisioning;
      prepare(user);
    }
    ctx.reply(200, { finalization: 'queued' });
  }));

  router.post('/__control/onboarding/complete', (ctx) => {
    const email = String((ctx.body || {}).email || '').trim().toLowerCase();
    const user = Object.values(authState(state).users).find((u) => u.email === email);
    if (!user) {
      ctx.json(404, { error: 'no user' });
      return;
    }
    clearTimeout(o.timers.get(user.id));
    finish(user);
    persistAuth(state);
    ctx.json(200, { ok: true, user });
  });

  router.post('/__control/onboarding', (ctx) => {
    const b = ctx.body || {};
    if (b.reset) o.control = { ...DEFAULTS };
    for (const key of ['provisioning', 'emptyField', 'holdStatusMs', 'stepMs', 'catalogVersion', 'timezones']) {
      if (b[key] !== undefined) o.control[key] = b[key];
    }
    ctx.json(200, { ok: true, control: o.control });
  });
}

module.exports = { register };
