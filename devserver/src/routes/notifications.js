'use strict';
// Notifications of the signed-in user: push registrations (recorded), opened and seen
// acknowledgements, the notification state (450 items in pages of 200) and the category
// preferences kept per user. The gateway requests "notification.presence" and
// "notification.surface" are answered (and recorded with every request in
// "/__control/gateway/state"). Two seeded e-mail prefixes start with a category off (below); a
// failing GET comes from /__control/fail. Control: GET /__control/notifications lists what was received;
// POST /__control/notifications/reset forgets it.

const { userForToken } = require('./auth');

const STATE_ITEMS = 450;
const PAGE_SIZE = 200;

function notificationState(state) {
  if (!state.notifications) {
    const saved = state.load('notifications', {});
    state.notifications = {
      registrations: saved.registrations || [], // { method, userId, body }
      opened: saved.opened || [], // { userId, id }
      seen: saved.seen || [], // { userId, messageId, installationId }
      preferences: saved.preferences || {}, // user id -> preferences
    };
  }
  return state.notifications;
}

function persist(state) {
  state.save('notifications', notificationState(state));
}

// The user's items, oldest first: mostly cleared events, every tenth one a seen answer.
function stateItem(userId, index) {
  if (index % 10 === 0) {
    return { type: 'assistant_seen', messageId: `state-${userId}-${index}`, eventKey: `assistant:state-${userId}-${index}` };
  }
  return { type: 'action_cleared', eventKey: `action:state-${userId}-${index}` };
}

const PREFERENCE_DEFAULTS = {
  assistantResponses: true, schedulesAndActions: true, productUpdates: true, promotions: false, richPreviews: true,
};

// Seeded users with a category off: "quiet-answers@…" has answers off, "quiet-tasks@…" tasks.
function seededPreferences(user) {
  const email = String(user.email || '').toLowerCase();
  if (email.startsWith('quiet-answers@')) return { assistantResponses: false };
  if (email.startsWith('quiet-tasks@')) return { schedulesAndActions: false };
  return {};
}

function register(router, state, io) {
  const n = notificationState(state);

  const signedIn = (handler) => (ctx) => {
    const user = userForToken(state, ctx.bearer());
    if (!user) return ctx.reply(401, undefined, 'Unauthorized');
    return handler(ctx, user);
  };

  router.put('/users/push-registrations/current', signedIn((ctx, user) => {
    n.registrations.push({ method: 'PUT', userId: user.id, body: ctx.body || {} });
    persist(state);
    ctx.reply(200, { registered: true });
  }));
  router.delete('/users/push-registrations/current', signedIn((ctx, user) => {
    n.registrations.push({ method: 'DELETE', userId: user.id, body: ctx.body || {} });
    persist(state);
    ctx.reply(200, { removed: true });
  }));

  router.post('/users/notifications/assistant-messages/:id/seen', signedIn((ctx, user) => {
    const installationId = (ctx.body || {}).installationId || null;
    n.seen.push({ userId: user.id, messageId: ctx.params.id, installationId });
    persist(state);
    ctx.reply(200, { seen: true });
  }));
  router.post('/users/notifications/:id/opened', signedIn((ctx, user) => {
    n.opened.push({ userId: user.id, id: ctx.params.id });
    persist(state);
    ctx.reply(200, { opened: true });
  }));

  router.get('/users/notifications/state', signedIn((ctx, user) => {
    const start = Math.max(0, parseInt(ctx.query.cursor || '0', 10) || 0);
    const end = Math.min(STATE_ITEMS, start + PAGE_SIZE);
    const items = [];
    for (let i = start; i < end; i += 1) items.push(stateItem(user.id, i));
    ctx.reply(200, { items, nextCursor: end < STATE_ITEMS ? String(end) : null });
  }));

  router.get('/users/notification-preferences', signedIn((ctx, user) => {
    ctx.reply(200, { ...PREFERENCE_DEFAULTS, ...seededPreferences(user), ...(n.preferences[user.id] || {}) });
  }));
  router.patch('/users/notification-preferences', signedIn((ctx, user) => {
    const body = ctx.body || {};
    const kept = { ...PREFERENCE_DEFAULTS, ...seededPreferences(user), ...(n.preferences[user.id] || {}) };
    for (const key of Object.keys(PREFERENCE_DEFAULTS)) {
      if (typeof body[key] === 'boolean') kept[key] = body[key];
    }
    n.preferences[user.id] = kept;
    persist(state);
    ctx.reply(200, kept);
  }));

  if (io && io.gateway) {
    io.gateway.method('notification.presence', () => ({ ok: true }));
    io.gateway.method('notification.surface', () => ({ ok: true }));
  }

  router.get('/__control/notifications', (ctx) => {
    ctx.json(200, { registrations: n.registrations, opened: n.opened, seen: n.seen, preferences: n.preferences });
  });
  router.post('/__control/notifications/reset', (ctx) => {
    n.registrations.length = 0;
    n.opened.length = 0;
    n.seen.length = 0;
    n.preferences = {};
    persist(state);
    ctx.json(200, { ok: true });
  });
}

module.exports = { register };
