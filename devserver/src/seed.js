'use strict';
// Seeded conversations for long-history and edge-case runs of the chat timeline.
// POST /__control/chat/seed {"rows": 10000} stores three conversations and answers their ids:
// - long: `rows` rows in turns of a user message, commentary, thinking, tool events whose call ids
//   repeat across started/progress/completed rows with activity sequences and event sequences out
//   of order and durations, a status row, now and then a compaction summary, and the answer;
// - hidden: runtime status rows only, which the timeline never shows;
// - cron: a scheduled task's conversation ("cron:" id) with a task result and an answer;
// - scheduled: results of scheduled runs (succeeded, failed, blocked waiting for the user's answer
//   to a question, and one whose JSON is broken) after a user message.
// - task, with {"task": true}: a scheduled task's results in an ordinary conversation, two of its
//   runs ("Weekly report") blocked waiting for the user's answer and neither answered, so that
//   opening it preselects no reply.
// Rows are stored in one write, oldest first, so history pages them newest first.
// With {"history": true} it also stores the work history's cases: conversations named for every
// title rule (their own id, "chat-1a2b3c4d", "conv_42", a UUID, "project-alpha-2024", "Quarterly
// plan", none) with first and last messages, counts and ages, and folders with and without names;
// the answer lists them under "history". {"history": {"extra": n}} adds n older conversations
// ("Earlier work 1" …) so that the list has further pages. {"recent": n} adds n conversations
// updated in the last hours ("Recent work 1" …), so that rows sit at the sidebar's bottom edge
// (and under it) in an ordinary window; the answer lists them under "recent".

const BASE_MS = Date.parse('2026-01-05T09:00:00.000Z');

function iso(ms) { return new Date(ms).toISOString(); }

// The rows of one turn of the long conversation, starting at second `t` and row number `n`.
function turnRows(conversationId, turn, t) {
  const epoch = `epoch-${Math.floor(turn / 50)}`;
  const at = (s) => iso(BASE_MS + (t + s) * 1000);
  const id = (suffix) => `seed-${turn}-${suffix}`;
  const call = `call-${turn}-read`;
  const run = `call-${turn}-run`;
  const rows = [
    { id: id('user'), sender: 'user', type: 'text', status: 'sent', createdAt: at(0),
      clientMessageId: `temp-seed-${turn}`, content: { text: `Step ${turn}: check the build and fix what fails.` } },
    { id: id('commentary'), sender: 'agent', type: 'text', phase: 'commentary', rowKind: 'transcript.assistant',
      durability: 'transcript', createdAt: at(1), agentRuntimeEpoch: epoch, agentEventSeq: turn * 10 + 1,
      content: { text: 'I will read the configuration first, then run the checks.' } },
    { id: id('thinking'), sender: 'agent', type: 'thinking', rowKind: 'activity.assistant.thinking',
      durability: 'activity', createdAt: at(2), content: { text: 'Comparing the two build paths.' } },
    // The completed event is stored before the started one and carries the higher sequences.
    { id: id('read-completed'), sender: 'agent', type: 'notify', rowKind: 'activity.tool', durability: 'activity',
      toolCallId: call, toolName: 'read_file', createdAt: at(4), updatedAt: at(5),
      agentRuntimeEpoch: epoch, agentEventSeq: turn * 10 + 4,
      content: { text: 'Finished reading config.yaml.', metadata: { eventType: 'tool.read_file.completed',
        activitySequence: 5, durationMs: 1500 } } },
    { id: id('read-started'), sender: 'agent', type: 'notify', rowKind: 'activity.tool', durability: 'activity',
      toolCallId: call, toolName: 'read_file', createdAt: at(3), agentRuntimeEpoch: epoch, agentEventSeq: turn * 10 + 3,
      content: { text: 'Reading config.yaml', metadata: { eventType: 'tool.read_file.started', activitySequence: 3 } } },
    { id: id('run-started'), sender: 'agent', type: 'notify', rowKind: 'activity.tool', durability: 'activity',
      toolCallId: run, toolName: 'shell', createdAt: at(6), agentRuntimeEpoch: epoch, agentEventSeq: turn * 10 + 6,
      content: { text: 'bash -lc "make check"', metadata: { eventType: 'tool.shell.started', activitySequence: '1' } } },
    { id: id('run-progress'), sender: 'agent', type: 'notify', rowKind: 'activity.tool', durability: 'activity',
      toolCallId: run, toolName: 'shell', createdAt: at(7), agentRuntimeEpoch: epoch, agentEventSeq: turn * 10 + 7,
      content: { text: 'Running checks', metadata: { eventType: 'tool.shell.progress', activitySequence: 2 } } },
    { id: id('run-completed'), sender: 'agent', type: 'notify', rowKind: 'activity.tool', durability: 'activity',
      toolCallId: run, toolName: 'shell', createdAt: at(8), updatedAt: at(20),
      agentRuntimeEpoch: epoch, agentEventSeq: turn * 10 + 8,
      content: { text: 'Ran checks 12s', metadata: { eventType: 'tool.shell.completed', activitySequence: 3,
        durationMs: 12400 } } },
    { id: id('status'), sender: 'agent', type: 'notify', rowKind: 'activity.agent.status', durability: 'activity',
      clientMessageId: `status:turn.completed:${turn}`, createdAt: at(21),
      content: { text: 'Finished working on your request.', metadata: { eventType: 'turn.completed' } } },
    { id: id('answer'), sender: 'agent', type: 'text', phase: 'final_answer', rowKind: 'transcript.assistant',
      durability: 'transcript', status: 'delivered', createdAt: at(22), updatedAt: at(22),
      agentRuntimeEpoch: epoch, agentEventSeq: turn * 10 + 9,
      content: { text: `Step ${turn} is fixed: the build now reads the generated file.` } },
  ];
  if (turn % 5 === 4) {
    rows.splice(rows.length - 1, 0, { id: id('compaction'), sender: 'agent', type: 'compaction',
      rowKind: 'transcript.assistant', durability: 'transcript', createdAt: at(21),
      content: { text: 'Context summary\nThe earlier steps fixed the build paths and the checks.' } });
  }
  return rows.map((r) => ({ conversationId, status: 'delivered', ...r }));
}

function longRows(conversationId, count) {
  const rows = [];
  for (let turn = 0; rows.length < count; turn += 1) rows.push(...turnRows(conversationId, turn, turn * 30));
  return rows.slice(0, count);
}

function hiddenRows(conversationId) {
  const at = (s) => iso(BASE_MS + s * 1000);
  return [
    { id: 'hidden-started', rowKind: 'activity.agent.status', createdAt: at(0),
      content: { text: 'Started', metadata: { eventType: 'agent.started' } } },
    { id: 'hidden-thinking', type: 'thinking', createdAt: at(1), content: { text: 'Thinking...' } },
    { id: 'hidden-working', type: 'text', createdAt: at(2), content: { text: 'Working on it!' } },
    { id: 'hidden-completed', clientMessageId: 'status:agent.completed:1', createdAt: at(3),
      content: { text: 'Done' } },
    { id: 'hidden-status', rowKind: 'activity.agent.status', createdAt: at(4),
      content: { text: 'Completed', metadata: { eventType: 'assistant.message.completed' } } },
  ].map((r) => ({ conversationId, sender: 'agent', type: 'notify', status: 'delivered', ...r }));
}

function cronRows(conversationId) {
  const at = (s) => iso(BASE_MS + s * 1000);
  const result = { status: 'SUCCEEDED', title: 'Daily report', taskId: 'task-daily', runId: 'run-1',
    summary: 'All checks passed.' };
  return [
    { id: 'cron-result', sender: 'agent', type: 'text', agentType: 'scheduled_result', createdAt: at(0),
      content: { text: `Daily report finished\nOSVARA_TASK_RESULT_JSON:${JSON.stringify(result)}` } },
    { id: 'cron-answer', sender: 'agent', type: 'text', phase: 'final_answer', createdAt: at(5),
      content: { text: 'The daily report ran: all checks passed.' } },
  ].map((r) => ({ conversationId, status: 'delivered', ...r }));
}

const MINUTE_MS = 60 * 1000;

// The work history's cases, `now` being the store's clock in ISO form.
function historyCases(chat, now) {
  const nowMs = Date.parse(now);
  const ago = (minutes) => iso(nowMs - minutes * MINUTE_MS);
  const launch = { id: chat.nextId('folder'), name: 'Launch', createdAt: now };
  const unnamed = { id: chat.nextId('folder'), name: null, createdAt: now };
  const travel = { id: chat.nextId('folder'), name: '  Travel  ', createdAt: now };
  const ownId = chat.nextId('conv');
  const cases = [
    { id: ownId, title: ownId, firstMessage: 'Named after its own id', lastMessage: 'Titled by the first',
      messageCount: 4, minutes: 5 },
    { id: chat.nextId('conv'), title: 'chat-1a2b3c4d', firstMessage: 'Build the landing page',
      lastMessage: 'The hero section is done', messageCount: 6, minutes: 59, folderId: launch.id },
    { id: chat.nextId('conv'), title: 'conv_42', firstMessage: 'Fix API client', lastMessage: 'Retries added',
      messageCount: 2, minutes: 60 },
    { id: chat.nextId('conv'), title: '3f2504e0-4f89-11d3-9a0c-0305e82c3301', firstMessage: 'Sunday cooking',
      lastMessage: null, messageCount: 1, minutes: 23 * 60 + 59, folderId: travel.id },
    { id: chat.nextId('conv'), title: 'project-alpha-2024', firstMessage: null, lastMessage: 'Weekly emails',
      messageCount: 3, minutes: 6 * 24 * 60 },
    { id: chat.nextId('conv'), title: 'Quarterly plan', firstMessage: 'Draft the plan',
      lastMessage: 'Quarterly plan', messageCount: 8, minutes: 12 * 24 * 60, folderId: unnamed.id },
    { id: chat.nextId('conv'), title: null, firstMessage: null, lastMessage: null, messageCount: 1, minutes: -30 },
  ];
  const conversations = cases.map((c) => ({ id: c.id, title: c.title, folderId: c.folderId || null,
    firstMessage: c.firstMessage, lastMessage: c.lastMessage, messageCount: c.messageCount, status: 'idle',
    createdAt: ago(c.minutes + 10), updatedAt: ago(c.minutes) }));
  return { folders: [launch, unnamed, travel], conversations };
}

function extraCases(chat, now, count) {
  const nowMs = Date.parse(now);
  const out = [];
  for (let i = 1; i <= count; i += 1) {
    const at = iso(nowMs - (30 * 24 * 60 + i) * MINUTE_MS);
    out.push({ id: chat.nextId('conv'), title: `Earlier work ${i}`, folderId: null, firstMessage: `Earlier ask ${i}`,
      lastMessage: `Earlier answer ${i}`, messageCount: 2, status: 'idle', createdAt: at, updatedAt: at });
  }
  return out;
}

function scheduledRows(conversationId) {
  const at = (s) => iso(BASE_MS + s * 1000);
  const line = (text, result) => `${text}\nOSVARA_TASK_RESULT_JSON:${JSON.stringify(result)}`;
  return [
    { id: 'scheduled-user', sender: 'user', type: 'text', createdAt: at(0),
      content: { text: 'Keep me posted on the scheduled work.' } },
    { id: 'scheduled-succeeded', sender: 'agent', type: 'text', agentType: 'scheduled_result', createdAt: at(10),
      content: { text: line('Inbox digest finished', { status: 'succeeded', title: 'Inbox digest', taskId: 'task-digest',
        runId: 'run-digest-1', finishedAt: at(9), summary: '## Done\nThree threads need a reply.',
        reportMarkdown: '# Inbox digest\n\n- Three threads need a reply.' }) } },
    { id: 'scheduled-failed', sender: 'agent', type: 'text', agentType: 'scheduled_result', createdAt: at(20),
      content: { text: line('Invoice sync failed', { status: 'failed', title: 'Invoice sync', taskId: 'task-invoices',
        runId: 'run-invoices-1', summary: 'The accounting service refused the token.' }) } },
    { id: 'scheduled-blocked', sender: 'agent', type: 'text', agentType: 'scheduled_result', createdAt: at(30),
      content: { text: line('Weather check waits', { status: 'blocked', blockerKind: 'input_required',
        question: 'Which city should I check?', title: 'Morning weather', taskId: 'task-weather',
        runId: 'run-weather-1', summary: 'The task needs a city.' }) } },
    { id: 'scheduled-broken', sender: 'agent', type: 'text', agentType: 'scheduled_result', createdAt: at(40),
      content: { text: 'Backup finished\nOSVARA_TASK_RESULT_JSON:{"status":"succeeded",' } },
  ].map((r) => ({ conversationId, status: 'delivered', ...r }));
}

function taskRows(conversationId) {
  const at = (s) => iso(BASE_MS + s * 1000);
  const line = (text, result) => `${text}\nOSVARA_TASK_RESULT_JSON:${JSON.stringify(result)}`;
  const waiting = (run, s, question) => ({ id: `task-${run}`, sender: 'agent', type: 'text',
    agentType: 'scheduled_result', createdAt: at(s),
    content: { text: line('Weekly report waits', { status: 'blocked', blockerKind: 'input_required', question,
      title: 'Weekly report', taskId: 'task-weekly', runId: run, summary: 'The report needs an answer.' }) } });
  return [
    { id: 'task-user', sender: 'user', type: 'text', createdAt: at(0),
      content: { text: 'Send me the weekly report every Monday.' } },
    waiting('run-weekly-1', 10, 'Which team should the report cover?'),
    waiting('run-weekly-2', 20, 'Should the report include the open invoices?'),
  ].map((r) => ({ conversationId, status: 'delivered', ...r }));
}

function recentCases(chat, now, count) {
  const nowMs = Date.parse(now);
  const out = [];
  for (let i = 1; i <= count; i += 1) {
    const at = iso(nowMs - i * 7 * MINUTE_MS);
    out.push({ id: chat.nextId('conv'), title: `Recent work ${i}`, folderId: null, firstMessage: `Recent ask ${i}`,
      lastMessage: `Recent answer ${i}`, messageCount: 2, status: 'idle', createdAt: at, updatedAt: at });
  }
  return out;
}

function register(router, state) {
  router.post('/__control/chat/seed', (ctx) => {
    const chat = state.chat;
    const body = ctx.body || {};
    const count = Math.max(1, Math.min(100000, Number.parseInt(body.rows ?? 10000, 10) || 10000));
    const now = chat.now();
    const conversations = {
      long: { id: chat.nextId('conv'), title: 'Long history', rows: (id) => longRows(id, count) },
      hidden: { id: chat.nextId('conv'), title: 'Status only', rows: hiddenRows },
      cron: { id: `cron:daily-report-${chat.data.seq}`, title: 'Daily report', rows: cronRows },
      scheduled: { id: chat.nextId('conv'), title: 'Scheduled results', rows: scheduledRows },
    };
    if (body.task) conversations.task = { id: chat.nextId('conv'), title: 'Weekly report', rows: taskRows };
    const ids = {};
    const rows = {};
    for (const [name, c] of Object.entries(conversations)) {
      chat.data.conversations.push({ id: c.id, title: c.title, folderId: null, status: 'idle', createdAt: now,
        updatedAt: now });
      const seeded = c.rows(c.id);
      for (const m of seeded) chat.data.messages.push(m);
      ids[name] = c.id;
      rows[name] = seeded.length;
    }
    let history;
    if (body.history) {
      const cases = historyCases(chat, now);
      for (const f of cases.folders) chat.data.folders.push(f);
      const extra = Math.max(0, Math.min(5000, Number.parseInt(body.history.extra ?? 0, 10) || 0));
      cases.conversations.push(...extraCases(chat, now, extra));
      for (const c of cases.conversations) chat.data.conversations.push(c);
      history = { folders: cases.folders.map((f) => f.id), conversations: cases.conversations.map((c) => c.id) };
    }
    const recentCount = Math.max(0, Math.min(500, Number.parseInt(body.recent ?? 0, 10) || 0));
    const recent = recentCases(chat, now, recentCount);
    for (const c of recent) chat.data.conversations.push(c);
    chat.save();
    const answer = { conversations: ids, rows };
    if (history) answer.history = history;
    if (recent.length) answer.recent = recent.map((c) => c.id);
    ctx.json(200, answer);
  });
}

module.exports = { register };
