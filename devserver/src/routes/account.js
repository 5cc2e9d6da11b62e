'use strict';
// Model strength, link metadata and scheduled tasks (the credit balance is in routes/profile.js).

const crypto = require('crypto');

function register(router, state) {
  const tasksData = state.load('tasks', null) || { seq: 0, tasks: [], runs: [] };
  const persist = () => state.save('tasks', tasksData);
  const nextId = (p) => { tasksData.seq += 1; return `${p}-${tasksData.seq}`; };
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

  const task = (id) => tasksData.tasks.find((t) => t.id === id);
  const page = (items, cursor, size = 20) => {
    const start = Math.max(0, Number.parseInt(cursor || '0', 10) || 0);
    return { slice: items.slice(start, start + size), next: start + size < items.length ? String(start + size) : null };
  };

  router.get('/tasks', (ctx) => {
    const { slice, next } = page(tasksData.tasks, ctx.query.cursor);
    ctx.reply(200, { tasks: slice, nextCursor: next });
  });
  router.post('/tasks', (ctx) => {
    const b = ctx.body || {};
    if (!b.name) return ctx.reply(400, undefined, 'A task needs a name');
    const t = { id: nextId('task'), status: 'active', conversationId: null, ...b, createdAt: new Date().toISOString() };
    tasksData.tasks.push(t);
    persist();
    return ctx.reply(201, t);
  });
  router.get('/tasks/:id', (ctx) => (task(ctx.params.id) ? ctx.reply(200, task(ctx.params.id)) : ctx.reply(404, undefined, 'Task not found')));
  router.patch('/tasks/:id', (ctx) => {
    const t = task(ctx.params.id);
    if (!t) return ctx.reply(404, undefined, 'Task not found');
    Object.assign(t, ctx.body || {}, { id: t.id });
    persist();
    return ctx.reply(200, t);
  });
  router.delete('/tasks/:id', (ctx) => {
    if (!task(ctx.params.id)) return ctx.reply(404, undefined, 'Task not found');
    tasksData.tasks = tasksData.tasks.filter((t) => t.id !== ctx.params.id);
    persist();
    return ctx.reply(200, { deleted: true });
  });
  for (const action of ['run', 'pause', 'resume']) {
    router.post(`/tasks/:id/${action}`, (ctx) => {
      const t = task(ctx.params.id);
      if (!t) return ctx.reply(404, undefined, 'Task not found');
      if (action === 'pause') t.status = 'paused';
      if (action === 'resume') t.status = 'active';
      if (action === 'run') {
        tasksData.runs.push({ id: nextId('run'), taskId: t.id, status: 'running', viewed: false, startedAt: new Date().toISOString() });
      }
      persist();
      return ctx.reply(200, t);
    });
  }
  router.post('/tasks/:id/conversation', (ctx) => {
    const t = task(ctx.params.id);
    if (!t) return ctx.reply(404, undefined, 'Task not found');
    if (!t.conversationId) {
      t.conversationId = state.chat ? state.chat.createConversation({ title: t.name }).id : `conv-task-${crypto.randomBytes(3).toString('hex')}`;
      persist();
    }
    return ctx.reply(200, t);
  });
  router.get('/tasks/:id/runs', (ctx) => {
    if (!task(ctx.params.id)) return ctx.reply(404, undefined, 'Task not found');
    const { slice, next } = page(tasksData.runs.filter((r) => r.taskId === ctx.params.id), ctx.query.cursor);
    return ctx.reply(200, { runs: slice, nextCursor: next });
  });
  const runOf = (taskId, runId) => tasksData.runs.find((r) => r.taskId === taskId && r.id === runId);
  for (const [verb, status] of [['approve', 'running'], ['cancel', 'cancelled']]) {
    router.post(`/tasks/:id/runs/:runId/${verb}`, (ctx) => {
      const r = runOf(ctx.params.id, ctx.params.runId);
      if (!r) return ctx.reply(404, undefined, 'Run not found');
      r.status = status;
      persist();
      return ctx.reply(200, r);
    });
  }
  router.get('/task-runs', (ctx) => {
    const { slice, next } = page(tasksData.runs, ctx.query.cursor);
    ctx.reply(200, { runs: slice, nextCursor: next, unreadCount: tasksData.runs.filter((r) => !r.viewed).length });
  });
  router.post('/task-runs/:id/viewed', (ctx) => {
    const r = tasksData.runs.find((x) => x.id === ctx.params.id);
    if (!r) return ctx.reply(404, undefined, 'Run not found');
    r.viewed = true;
    persist();
    return ctx.reply(200, r);
  });
}

module.exports = { register };
