'use strict';
// The journey of each signed-in user: goals (active, achieved, archived), the chats linked to
// them, activity by day, the streak with this week's days, and one 7-day streak milestone to
// claim and acknowledge. Seeded per user on first use; a user whose email begins with
// "journey-off" has the journey switched off, one beginning with "journey-week6" gets a 6-entry
// week. POST /__control/journey {"email", "milestone": true} queues another milestone,
// {"conversation": title} stores a chat and answers its "conversationId"; GET with ?email= gives
// the user's journey as held (links, acknowledgements with their tokens, events).

const { userForToken } = require('./auth');

function dayKey(d) { return d.toISOString().slice(0, 10); }
function addDays(d, n) { return new Date(d.getTime() + n * 86400000); }
function monthOf(key) { return key.slice(0, 7); }

function register(router, state) {
  const chat = state.chat;
  if (!state.journey) state.journey = state.load('journey', {}) || {};
  const users = state.journey;
  const persist = () => state.save('journey', users);

  const seed = (user) => {
    const today = new Date();
    const start = addDays(today, -45);
    const days = {};
    for (let i = 0; i <= 45; i += 3) days[dayKey(addDays(start, i))] = 1 + (i % 7);
    for (let i = 0; i < 3; i += 1) days[dayKey(addDays(today, -i))] = i + 1;
    const email = String(user.email || '');
    return {
      enabled: !email.startsWith('journey-off'),
      weekOfSix: email.startsWith('journey-week6'),
      goals: [
        { id: 'g-launch', title: 'Launch my clothing brand', status: 'active' },
        { id: 'g-marathon', title: 'Run a marathon', status: 'achieved' },
        { id: 'g-spanish', title: 'Learn Spanish', status: 'archived' },
      ],
      seq: 0,
      links: {}, // conversation id -> goal id
      days,
      trackingStartDay: dayKey(start),
      milestones: [{ id: 'm-7', threshold: 7, earnedDay: dayKey(today), token: `tok-${user.id}-7`, claimed: false }],
      acks: [],
      events: [],
    };
  };
  const journeyOf = (user) => {
    if (!users[user.id]) { users[user.id] = seed(user); persist(); }
    return users[user.id];
  };
  const signedIn = (handler) => (ctx) => {
    const user = userForToken(state, ctx.bearer());
    if (!user) return ctx.reply(401, undefined, 'Unauthorized');
    return handler(ctx, journeyOf(user), user);
  };
  const goalOf = (j, id) => j.goals.find((g) => g.id === id) || null;
  const workOf = (j, goalId) => chat.data.conversations
    .filter((c) => j.links[c.id] === goalId)
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1))
    .map((c) => ({ id: c.id, title: c.title, date: c.updatedAt }));

  const week = (j, today) => {
    const weekday = (today.getUTCDay() + 6) % 7; // Monday 0
    const monday = addDays(today, -weekday);
    const entries = [];
    for (let i = 0; i < 7; i += 1) {
      const key = dayKey(addDays(monday, i));
      entries.push({ day: key, active: key in j.days, count: j.days[key] || 0 });
    }
    return j.weekOfSix ? entries.slice(0, 6) : entries;
  };
  const streakOf = (j, today) => {
    let n = 0;
    while (dayKey(addDays(today, -n)) in j.days) n += 1;
    return n;
  };
  const summary = (j) => {
    const today = new Date();
    const linked = Object.keys(j.links).map((id) => chat.conversation(id)).filter(Boolean)
      .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1));
    return {
      enabled: j.enabled,
      goals: j.goals,
      selectedGoalId: null,
      suggestion: 'Launch my clothing brand',
      today: dayKey(today),
      trackingStartedAt: `${j.trackingStartDay}T00:00:00.000Z`,
      timezone: 'UTC',
      activityDays: Object.keys(j.days),
      activityCounts: j.days,
      trackingStartDay: j.trackingStartDay,
      latest: linked.length ? { id: linked[0].id, title: linked[0].title, date: linked[0].updatedAt } : null,
      streak: { current: streakOf(j, today), week: week(j, today) },
    };
  };

  router.get('/journey', signedIn((ctx, j) => ctx.reply(200, summary(j))));
  router.post('/journey/events', signedIn((ctx, j) => {
    j.events.push(ctx.body || {});
    persist();
    return ctx.reply(200, { ok: true });
  }));
  router.post('/journey/milestones/claim', signedIn((ctx, j) => {
    const m = j.milestones.find((x) => !x.claimed);
    if (!m) return ctx.reply(200, { milestone: null });
    m.claimed = true;
    persist();
    return ctx.reply(200, { milestone: { id: m.id, threshold: m.threshold, earnedDay: m.earnedDay, token: m.token } });
  }));
  router.post('/journey/milestones/:id/ack', signedIn((ctx, j) => {
    const m = j.milestones.find((x) => x.id === ctx.params.id);
    if (!m) return ctx.reply(404, undefined, 'Milestone not found');
    j.acks.push({ id: m.id, token: (ctx.body || {}).token ?? null });
    persist();
    return ctx.reply(200, { ok: true });
  }));
  router.get('/journey/history', signedIn((ctx, j) => {
    const goalId = ctx.query.goalId;
    if (ctx.query.month !== undefined) {
      const month = String(ctx.query.month);
      const days = goalId && goalOf(j, goalId) ? Object.keys(j.days).filter((d) => monthOf(d) === month) : [];
      const counts = {};
      for (const d of days) counts[d] = j.days[d];
      return ctx.reply(200, { days, counts });
    }
    const offset = Math.max(0, Number.parseInt(ctx.query.offset || '0', 10) || 0);
    const items = workOf(j, goalId);
    const size = 10;
    const next = offset + size < items.length ? offset + size : null;
    return ctx.reply(200, { items: items.slice(offset, offset + size), nextOffset: next });
  }));
  router.post('/journey/goals', signedIn((ctx, j) => {
    const title = String((ctx.body || {}).title || '').trim();
    if (!title) return ctx.reply(400, undefined, 'A title is needed');
    j.seq += 1;
    const goal = { id: `g-${j.seq}`, title, status: 'active' };
    j.goals.unshift(goal);
    persist();
    return ctx.reply(201, { goal });
  }));
  router.patch('/journey/goals/:id', signedIn((ctx, j) => {
    const goal = goalOf(j, ctx.params.id);
    if (!goal) return ctx.reply(404, undefined, 'Goal not found');
    const b = ctx.body || {};
    if (typeof b.title === 'string' && b.title.trim()) goal.title = b.title.trim();
    if (['active', 'achieved', 'archived'].includes(b.status)) goal.status = b.status;
    persist();
    return ctx.reply(200, { goal });
  }));
  router.patch('/journey/conversations/:id', signedIn((ctx, j) => {
    if (!chat.conversation(ctx.params.id)) return ctx.reply(404, undefined, 'Conversation not found');
    const b = ctx.body || {};
    if (!('goalId' in b)) return ctx.reply(400, undefined, 'goalId is needed');
    if (b.goalId === null) delete j.links[ctx.params.id];
    else if (!goalOf(j, b.goalId)) return ctx.reply(404, undefined, 'Goal not found');
    else j.links[ctx.params.id] = b.goalId;
    persist();
    return ctx.reply(200, { conversationId: ctx.params.id, goalId: b.goalId });
  }));
  router.get('/journey/goals/:id/sources', signedIn((ctx, j) => {
    if (!goalOf(j, ctx.params.id)) return ctx.reply(404, undefined, 'Goal not found');
    const offset = Math.max(0, Number.parseInt(ctx.query.offset || '0', 10) || 0);
    const chats = chat.data.conversations
      .filter((c) => j.links[c.id] !== ctx.params.id)
      .map((c) => ({ id: c.id, title: c.title, assigned: Boolean(j.links[c.id]) }));
    const size = 20;
    const next = offset + size < chats.length ? offset + size : null;
    const folders = chat.folders().map((f) => ({ id: f.id, title: f.name }));
    return ctx.reply(200, { chats: chats.slice(offset, offset + size), folders, nextOffset: next });
  }));
  const folderChats = (id) => chat.data.conversations.filter((c) => c.folderId === id);
  router.get('/journey/goals/:id/folders/:folderId', signedIn((ctx, j) => {
    if (!goalOf(j, ctx.params.id) || !chat.folder(ctx.params.folderId)) return ctx.reply(404, undefined, 'Not found');
    const list = folderChats(ctx.params.folderId);
    const skipped = list.filter((c) => j.links[c.id] && j.links[c.id] !== ctx.params.id).length;
    return ctx.reply(200, { count: list.length, skipped });
  }));
  router.post('/journey/goals/:id/folders/:folderId', signedIn((ctx, j) => {
    if (!goalOf(j, ctx.params.id) || !chat.folder(ctx.params.folderId)) return ctx.reply(404, undefined, 'Not found');
    let linked = 0;
    for (const c of folderChats(ctx.params.folderId)) {
      if (!j.links[c.id]) { j.links[c.id] = ctx.params.id; linked += 1; }
    }
    persist();
    return ctx.reply(200, { linked });
  }));

  // The journey as the backend holds it, and another milestone on demand.
  router.get('/__control/journey', (ctx) => {
    const { authState } = require('./auth');
    const user = Object.values(authState(state).users).find((u) => u.email === ctx.query.email);
    if (!user) return ctx.json(404, { error: 'no such user' });
    return ctx.json(200, journeyOf(user));
  });
  router.post('/__control/journey', (ctx) => {
    const { authState } = require('./auth');
    const b = ctx.body || {};
    const user = Object.values(authState(state).users).find((u) => u.email === b.email);
    if (!user) return ctx.json(404, { error: 'no such user' });
    const j = journeyOf(user);
    if (b.milestone) {
      const threshold = Number(b.threshold || 14);
      j.milestones.push({ id: `m-${threshold}`, threshold, earnedDay: b.earnedDay || dayKey(new Date()),
        token: `tok-${user.id}-${threshold}`, claimed: false });
    }
    if (typeof b.enabled === 'boolean') j.enabled = b.enabled;
    let conversationId = null;
    if (typeof b.conversation === 'string') conversationId = chat.createConversation({ title: b.conversation }).id;
    persist();
    return ctx.json(200, { ...j, conversationId });
  });
}

module.exports = { register };
