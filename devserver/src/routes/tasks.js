'use strict';
// Scheduled tasks of the stand-in backend, per signed-in user (401 without a token): tasks in
// every state, run mode and schedule kind, their runs with reports, and the run feed with its
// unread count. A run goes "queued", "running", then ends as scripted and announces the end on
// the gateway as "scheduled:run.terminal".
//
// Control:
//   POST /__control/tasks/script {"end": "succeeded" | "failed" | "input_required" |
//        "connection_required" | "cancelled" | "missed", "shouldSurface": true, "unread": true,
//        "originConversationId": "..."}: how the next runs end (until changed).
//   POST /__control/tasks/refuse {"form": "text" | "two" | "blank" | "absent" | "500" | "drop",
//        "times": 1}: the next task requests are refused in that form.
//   POST /__control/tasks/reset: every user's tasks back to the seed.
//   GET  /__control/tasks?email=...: that user's tasks, runs and requests (method, path, body).

const { userForToken } = require('./auth');

const HOUR = 3600000;

function seedTasks(now) {
  const iso = (ms) => new Date(ms).toISOString();
  return [
    {
      id: 'task-digest', version: 3, name: 'Weekly digest', instructions: 'Sum up the week in five lines.',
      state: 'active', executionPolicy: 'auto', resultDeliveryMode: 'smart',
      schedule: { kind: 'cron', expression: '0 9 * * *', timezone: 'Europe/Berlin' },
      timezone: 'Europe/Berlin', nextRunAt: iso(now + 20 * HOUR), lastRunAt: iso(now - 4 * HOUR),
      lastRunStatus: 'succeeded', requiredServices: [], active: false,
      successDefinition: { expectedOutcome: 'Five lines in the chat' },
    },
    {
      id: 'task-inbox', version: '2', name: 'Watch the inbox', text: 'Every 15 minutes: flag mails from the bank.',
      state: 'needs_attention', executionPolicy: 'checkpoint', resultDeliveryMode: 'problems_only',
      schedule: { kind: 'cron', expression: '*/15 * * * *', timezone: 'Etc/UTC' },
      lastRunStatus: 'blocked', lastRunAt: String(now - HOUR), lastError: 'The mail connection expired.',
      requiredServices: ['gmail'], active: false,
    },
    {
      id: 'task-prices', version: '5', name: 'Check prices every 2 hours',
      instructions: 'Every 2 hours: compare the prices of the three shops.',
      state: 'waiting_for_user', executionPolicy: 'observe_only', resultDeliveryMode: 'every_run',
      schedule: { kind: 'every', everyMs: String(2 * HOUR) }, nextRunAt: String(now + 2 * HOUR),
      lastRunStatus: 'blocked', requiredServices: ['shop', 7], active: false,
    },
    {
      id: 'task-trip', version: 1, name: 'Book the trip', instructions: 'Find a train to Porto.',
      state: 'paused', executionPolicy: 'auto', resultDeliveryMode: 'smart',
      schedule: { kind: 'at', at: String(now + 48 * HOUR) }, requiredServices: [], active: false,
    },
    {
      id: 'task-report', version: 4, name: 'Month report', instructions: 'Write the month report.',
      state: 'completed', executionPolicy: 'auto', schedule: { kind: 'at', at: now - 24 * HOUR },
      lastRunStatus: 'succeeded', lastRunAt: iso(now - 24 * HOUR), requiredServices: [], active: false,
    },
    {
      id: 'task-gate', version: 2, name: 'Approve the invoices', instructions: 'Prepare the invoices and wait for my go.',
      state: 'active', executionPolicy: 'checkpoint', resultDeliveryMode: 'smart',
      schedule: { kind: 'cron', expression: '0 8 * * 1', timezone: 'Europe/Berlin' }, nextRunAt: iso(now + 30 * HOUR),
      lastRunStatus: 'blocked', requiredServices: [], active: false,
    },
    {
      id: 'task-history', version: 7, name: 'Morning weather', instructions: 'Tell me the weather at 7.',
      state: 'active', executionPolicy: 'auto', resultDeliveryMode: 'every_run',
      schedule: { kind: 'cron', expression: '0 7 * * *', timezone: 'Etc/UTC' }, nextRunAt: iso(now + 10 * HOUR),
      lastRunStatus: 'succeeded', requiredServices: [], active: false,
    },
    {
      id: 'task-old', version: 1, name: 'Old reminder', instructions: 'Remind me to stretch.',
      enabled: false, executionPolicy: 'auto', schedule: { kind: 'every', everyMs: 30 * 60000 },
      requiredServices: [], active: false,
    },
  ];
}

function seedRuns(now) {
  const iso = (ms) => new Date(ms).toISOString();
  return [
    {
      runId: 'run-seed-1', taskId: 'task-digest', taskName: 'Weekly digest', state: 'succeeded',
      scheduledFor: iso(now - 4 * HOUR), finishedAt: iso(now - 4 * HOUR + 60000), unread: true,
      result: { summary: 'Five lines sent.', reportMarkdown: '# Weekly digest\n\n- Sales **up**\n- See https://example.com/report',
        resultKind: 'report' },
    },
    {
      runId: 'run-seed-2', taskId: 'task-inbox', taskName: 'Watch the inbox', state: 'blocked',
      scheduledFor: String(now - HOUR), unread: true, error: 'The mail connection expired.',
      result: { blockerKind: 'connection_required', nextAction: 'Reconnect your mail account.' },
    },
    {
      runId: 'run-seed-3', taskId: 'task-prices', taskName: 'Check prices every 2 hours', state: 'blocked',
      scheduledFor: now - 2 * HOUR, unread: false,
      result: { blockerKind: 'input_required', question: 'Which of the three shops should I skip?' },
    },
    {
      runId: 'run-seed-4', taskId: 'task-report', taskName: 'Month report', state: 'cancelled',
      scheduledFor: iso(now - 24 * HOUR), unread: false, result: {},
    },
    {
      runId: 'run-gate-1', taskId: 'task-gate', taskName: 'Approve the invoices', state: 'blocked',
      scheduledFor: iso(now - 3 * HOUR), unread: false,
      result: { summary: 'Three invoices are ready for your go.', blockerKind: 'checkpoint' },
    },
    {
      runId: 'run-gate-2', taskId: 'task-gate', taskName: 'Approve the invoices', state: 'blocked',
      scheduledFor: iso(now - 170 * HOUR), unread: false, checkpointContinuedAt: iso(now - 169 * HOUR),
      result: { summary: 'Two invoices were sent after your go.', blockerKind: 'checkpoint' },
    },
    // Twenty-five mornings: more than one page of a task's runs.
    ...Array.from({ length: 25 }, (_, i) => ({
      runId: `run-weather-${i + 1}`, taskId: 'task-history', taskName: 'Morning weather', state: 'succeeded',
      scheduledFor: iso(now - (i + 1) * 24 * HOUR), finishedAt: iso(now - (i + 1) * 24 * HOUR + 30000), unread: false,
      result: { summary: `Day ${i + 1}: mild and dry.`, resultKind: i % 3 === 0 ? 'no_change' : 'report' },
    })),
  ];
}

const ENDS = {
  succeeded: { state: 'succeeded', result: { summary: 'Done.', reportMarkdown: '# Done\n\nEverything went well.' } },
  failed: { state: 'failed', error: 'The run stopped.', result: { summary: 'The run stopped.' } },
  input_required: { state: 'blocked', result: { blockerKind: 'input_required', question: 'Which city should I check?' } },
  connection_required: { state: 'blocked', result: { blockerKind: 'connection_required', nextAction: 'Connect the service.' } },
  cancelled: { state: 'cancelled', result: {} },
  missed: { state: 'missed', result: {} },
};

function tasksState(state) {
  if (!state.tasks) {
    const saved = state.load('tasks', null);
    state.tasks = {
      users: saved && saved.users ? saved.users : {},
      script: { end: 'succeeded', shouldSurface: true, unread: true },
      refusals: [],
    };
  }
  return state.tasks;
}

function register(router, state, io) {
  const t = tasksState(state);
  const persist = () => state.save('tasks', { users: t.users });
  const gateway = io && io.gateway;

  const dataOf = (user) => {
    if (!t.users[user.id]) t.users[user.id] = { seq: 0, tasks: seedTasks(Date.now()), runs: seedRuns(Date.now()) };
    return t.users[user.id];
  };

  // A refusal in the scripted form, or nothing.
  const refused = (ctx) => {
    const r = t.refusals[0];
    if (!r) return false;
    r.times -= 1;
    if (r.times <= 0) t.refusals.shift();
    switch (r.form) {
      case 'text': ctx.json(409, { statusCode: 409, message: 'The task is busy.', error: 'Conflict' }); break;
      case 'two': ctx.json(400, { statusCode: 400, message: ['name must not be empty', 'schedule is not valid'], error: 'Bad Request' }); break;
      case 'blank': ctx.json(400, { statusCode: 400, message: '   ', error: 'Bad Request' }); break;
      case 'absent': ctx.json(400, { statusCode: 400 }); break;
      case '500': ctx.json(500, { statusCode: 500, message: 'Internal server error' }); break;
      case 'drop': ctx.req.socket.destroy(); break;
      default: return false;
    }
    return true;
  };

  // The handler with the signed-in user's tasks, or 401.
  const signedIn = (handler) => (ctx) => {
    const user = userForToken(state, ctx.bearer());
    if (!user) return ctx.reply(401, undefined, 'Unauthorized');
    const d = dataOf(user);
    // Every request is kept with its body, for the tests to read back.
    if (!d.requests) d.requests = [];
    d.requests.push({ method: ctx.req.method, path: ctx.req.url, body: ctx.body === undefined ? null : ctx.body });
    if (refused(ctx)) return undefined;
    return handler(ctx, d, user);
  };

  const page = (items, cursor, size = 20) => {
    const start = Math.max(0, Number.parseInt(cursor || '0', 10) || 0);
    return { slice: items.slice(start, start + size), next: start + size < items.length ? String(start + size) : null };
  };
  const nextId = (d, p) => { d.seq += 1; return `${p}-${d.seq}`; };

  const emitTerminal = (user, payload) => {
    if (!gateway) return;
    for (const socket of gateway.sockets()) {
      if (socket.data.user && socket.data.user.id === user.id) socket.emit('scheduled:run.terminal', payload);
    }
  };

  const finish = (d, user, task, run) => {
    const script = t.script;
    const end = ENDS[script.end] || ENDS.succeeded;
    run.state = end.state;
    run.result = JSON.parse(JSON.stringify(end.result));
    if (end.error) run.error = end.error;
    run.finishedAt = new Date().toISOString();
    run.unread = script.unread !== false;
    task.active = false;
    task.lastRunStatus = end.state;
    task.lastRunAt = run.finishedAt;
    if (end.state === 'blocked') task.state = end.result.blockerKind === 'input_required' ? 'waiting_for_user' : 'needs_attention';
    persist();
    emitTerminal(user, {
      runId: run.runId, taskId: task.id, taskName: task.name, state: run.state,
      blockerKind: end.result.blockerKind, originConversationId: script.originConversationId || task.conversationId || undefined,
      shouldSurface: script.shouldSurface !== false, unread: run.unread,
    });
  };

  router.get('/tasks', signedIn((ctx, d) => {
    const { slice, next } = page(d.tasks, ctx.query.cursor);
    ctx.reply(200, { tasks: slice, nextCursor: next });
  }));
  router.post('/tasks', signedIn((ctx, d) => {
    const b = ctx.body || {};
    if (!b.name) return ctx.reply(400, undefined, 'A task needs a name');
    const task = { id: nextId(d, 'task'), version: 1, state: 'active', active: false, ...b, createdAt: new Date().toISOString() };
    d.tasks.push(task);
    persist();
    return ctx.reply(201, task);
  }));
  const taskOf = (d, id) => d.tasks.find((x) => x.id === id);
  router.get('/tasks/:id', signedIn((ctx, d) => {
    const task = taskOf(d, ctx.params.id);
    return task ? ctx.reply(200, task) : ctx.reply(404, undefined, 'Task not found');
  }));
  router.patch('/tasks/:id', signedIn((ctx, d) => {
    const task = taskOf(d, ctx.params.id);
    if (!task) return ctx.reply(404, undefined, 'Task not found');
    Object.assign(task, ctx.body || {}, { id: task.id, version: (Number(task.version) || 0) + 1 });
    persist();
    return ctx.reply(200, task);
  }));
  router.delete('/tasks/:id', signedIn((ctx, d) => {
    if (!taskOf(d, ctx.params.id)) return ctx.reply(404, undefined, 'Task not found');
    d.tasks = d.tasks.filter((x) => x.id !== ctx.params.id);
    persist();
    return ctx.reply(200, { deleted: true });
  }));
  router.post('/tasks/:id/pause', signedIn((ctx, d) => {
    const task = taskOf(d, ctx.params.id);
    if (!task) return ctx.reply(404, undefined, 'Task not found');
    task.state = 'paused';
    persist();
    return ctx.reply(200, task);
  }));
  router.post('/tasks/:id/resume', signedIn((ctx, d) => {
    const task = taskOf(d, ctx.params.id);
    if (!task) return ctx.reply(404, undefined, 'Task not found');
    task.state = 'active';
    persist();
    return ctx.reply(200, task);
  }));
  router.post('/tasks/:id/run', signedIn((ctx, d, user) => {
    const task = taskOf(d, ctx.params.id);
    if (!task) return ctx.reply(404, undefined, 'Task not found');
    const run = { runId: nextId(d, 'run'), taskId: task.id, taskName: task.name, state: 'queued',
      scheduledFor: new Date().toISOString(), unread: false, result: {} };
    d.runs.unshift(run);
    task.active = true;
    persist();
    setTimeout(() => { run.state = 'running'; run.startedAt = new Date().toISOString(); persist(); }, 20);
    setTimeout(() => finish(d, user, task, run), 60);
    return ctx.reply(200, { id: task.id, runId: run.runId, state: run.state });
  }));
  router.post('/tasks/:id/conversation', signedIn((ctx, d) => {
    const task = taskOf(d, ctx.params.id);
    if (!task) return ctx.reply(404, undefined, 'Task not found');
    if (!task.conversationId) {
      task.conversationId = state.chat ? state.chat.createConversation({ title: task.name }).id : `conv-${task.id}`;
      persist();
    }
    return ctx.reply(200, { conversationId: task.conversationId });
  }));
  router.get('/tasks/:id/runs', signedIn((ctx, d) => {
    if (!taskOf(d, ctx.params.id)) return ctx.reply(404, undefined, 'Task not found');
    const { slice, next } = page(d.runs.filter((r) => r.taskId === ctx.params.id), ctx.query.cursor);
    return ctx.reply(200, { runs: slice, nextCursor: next });
  }));
  for (const [verb, after] of [['approve', 'running'], ['cancel', 'cancelled']]) {
    router.post(`/tasks/:id/runs/:runId/${verb}`, signedIn((ctx, d) => {
      const run = d.runs.find((r) => r.taskId === ctx.params.id && r.runId === ctx.params.runId);
      if (!run) return ctx.reply(404, undefined, 'Run not found');
      run.state = after;
      if (verb === 'approve') run.checkpointContinuedAt = new Date().toISOString();
      persist();
      return ctx.reply(200, run);
    }));
  }
  router.get('/task-runs', signedIn((ctx, d) => {
    const { slice, next } = page(d.runs, ctx.query.cursor);
    ctx.reply(200, { runs: slice, nextCursor: next, unreadCount: String(d.runs.filter((r) => r.unread).length) });
  }));
  router.post('/task-runs/:id/viewed', signedIn((ctx, d) => {
    const run = d.runs.find((x) => x.runId === ctx.params.id);
    if (!run) return ctx.reply(404, undefined, 'Run not found');
    run.unread = false;
    run.viewedAt = new Date().toISOString();
    persist();
    return ctx.reply(200, run);
  }));

  router.post('/__control/tasks/script', (ctx) => {
    const b = ctx.body || {};
    t.script = { end: b.end || 'succeeded', shouldSurface: b.shouldSurface !== false, unread: b.unread !== false,
      originConversationId: b.originConversationId };
    ctx.json(200, { ok: true, script: t.script });
  });
  router.post('/__control/tasks/refuse', (ctx) => {
    const b = ctx.body || {};
    t.refusals.push({ form: String(b.form || 'text'), times: Math.max(1, Number(b.times) || 1) });
    ctx.json(200, { ok: true });
  });
  router.post('/__control/tasks/reset', (ctx) => {
    t.users = {};
    t.refusals = [];
    t.script = { end: 'succeeded', shouldSurface: true, unread: true };
    persist();
    ctx.json(200, { ok: true });
  });
  router.get('/__control/tasks', (ctx) => {
    const user = Object.values((state.auth && state.auth.users) || {}).find((u) => u.email === ctx.query.email);
    ctx.json(200, user && t.users[user.id] ? t.users[user.id] : { tasks: [], runs: [] });
  });
}

module.exports = { register };
