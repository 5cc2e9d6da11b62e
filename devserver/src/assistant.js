'use strict';
// The scripted assistant of the stand-in backend and the gateway's timeline methods.
// A user message stored by the chat routes starts a turn: the echo of the user row, runtime status,
// thinking, a tool or two, and an answer streamed as whole-text revisions that is promoted and stored.
// Keywords in the message: "approval" waits for an approval, "fail" fails the run, "long" streams a
// very long answer, "ask" posts a form for the user to answer ("ask-unsupported" one the client
// cannot show, "ask-superseded" one already replaced, "ask-camera" one whose one required field asks
// for a photo), "files" answers with one file of each kind the preview tells apart. Turns in progress are persisted, so a
// restarted server carries on where it stopped. An answer to a form (a user message whose metadata
// carries "interactiveResponse") updates the form's row to its new status, then a short turn replies
// to it with a final answer. Test switches under /__control/assistant/ script what another backend
// does: a turn that ends in "work.failed" or "work.cancelled", a socket dropped after a turn's first
// tool, syncs from a cursor that answer nothing with a cursor, and a notice of its own work.

const { EventEmitter } = require('events');

const STEP_MS = Number(process.env.OSVARA_ASSISTANT_STEP_MS || 60);

function cursorOf(row) { return `${row.createdAt}|${row.id}`; }

// Cursors compare by time, then by id (code-unit order).
function isAfter(a, b) {
  if (!b) return !!a;
  if (!a) return false;
  const [ta, ia = ''] = a.split('|');
  const [tb, ib = ''] = b.split('|');
  const da = Date.parse(ta);
  const db = Date.parse(tb);
  if (Number.isNaN(da)) return false;
  if (Number.isNaN(db)) return true;
  if (da !== db) return da > db;
  return ia > ib;
}

// The wire form of a stored row: both id keys, as the clients read either.
function wireRow(m) { return { _id: m.id, ...m }; }

const TABLE = [
  '| Option | Cost | Notes |',
  '| :--- | ---: | :---: |',
  '| Train | 42 € | fastest |',
  '| Bus | 19 € | cheapest |',
].join('\n');

// The form behind "ask": every field type, required and optional, bounds and an attachment field.
const ASK_CATALOG = 'osvara://interactive-input/v1';

// "ask-camera": one required field answered with a photo.
function cameraForm() {
  return {
    title: 'Your ticket',
    body: 'A photo of your ticket so I can check the seat.',
    submitLabel: 'Send photo',
    allowDecline: true,
    fields: [
      { id: 'ticket', label: 'Take a photo', type: 'attachment', required: true, minFiles: 1, maxFiles: 1,
        capture: 'camera' },
    ],
  };
}

function askForm() {
  return {
    title: 'Trip details',
    body: 'A few details so I can plan the trip.',
    submitLabel: 'Send details',
    allowDecline: true,
    fields: [
      { id: 'city', label: 'Which city do you start from?', type: 'short_text', required: true, placeholder: 'City' },
      { id: 'notes', label: 'Anything else?', type: 'long_text', required: false, helpText: 'Optional notes' },
      { id: 'travellers', label: 'How many travellers?', type: 'number', required: true, min: 1, max: 12 },
      { id: 'mode', label: 'How do you travel?', type: 'single_choice', required: true,
        options: [{ label: 'By train', value: 'train' }, { label: 'By car', value: 'car' }] },
      { id: 'extras', label: 'Extras', type: 'multi_choice', required: false,
        options: [{ label: 'Lounge', value: 'lounge' }, { label: 'Wi-Fi', value: 'wifi' }] },
      { id: 'date', label: 'When do you leave?', type: 'date', required: true },
      { id: 'pets', label: 'Travelling with pets?', type: 'boolean', required: true },
      { id: 'documents', label: 'Your tickets', type: 'attachment', required: true, minFiles: 1, maxFiles: 2,
        capture: 'files' },
    ],
  };
}

function askRequest(requestId, variant) {
  const surfaceId = `ask-${requestId}`;
  const messages = [
    { surfaceUpdate: { surfaceId, components: [{ id: 'root', component: { OsvaraAskCard: {
      request: { requestId }, values: { path: '/values' } } } }] } },
    { dataModelUpdate: { surfaceId, path: '/values', contents: {} } },
    { beginRendering: { surfaceId, root: 'root', catalogId: ASK_CATALOG } },
  ];
  return {
    version: variant === 'unsupported' ? 2 : 1,
    requestId,
    catalogId: ASK_CATALOG,
    status: variant === 'superseded' ? 'superseded' : 'pending',
    form: variant === 'camera' ? cameraForm() : askForm(),
    a2uiMessages: messages,
    fallbackText: 'Answer these questions in the app.',
  };
}

function askVariantOf(lower) {
  if (lower.includes('ask-unsupported')) return 'unsupported';
  if (lower.includes('ask-superseded')) return 'superseded';
  if (lower.includes('ask-camera')) return 'camera';
  if (/\bask\b/.test(lower)) return 'supported';
  return null;
}

const CODE = ['```python', 'def fare(km: float) -> float:', '    return round(km * 0.21, 2)', '```'].join('\n');

// The whole question on one line: line breaks and runs of spaces become one space.
function oneLine(question) {
  return (question || '').trim().replace(/\s+/g, ' ');
}

// The same inside the answer's bold, with the characters that would open or close markup escaped.
function quotedInline(question) {
  return oneLine(question).replace(/[\\`*_~[\]|]/g, '\\$&');
}

function answerText(question, long) {
  const quoted = quotedInline(question);
  const intro = quoted ? `Here is what I found about **${quoted}**.` : 'Here is what I found.';
  const parts = [intro, '', TABLE, '', 'A small helper to estimate a fare:', '', CODE, ''];
  if (long) {
    for (let i = 1; i <= 40; i += 1) parts.push(`${i}. Detail number ${i}: the _route_ continues past station ${i}.`);
  }
  parts.push('Let me know if you want *more* options.');
  return parts.join('\n');
}

// The short turn after an answer to a form ("submitted" or "declined").
function replyScript(reply) {
  const text = reply === 'declined' ? 'All right, I will go on without those details.'
    : 'Thanks, I have everything I need.';
  return [
    { kind: 'event', type: 'agent.started', payload: {} },
    { kind: 'final', text },
    { kind: 'event', type: 'turn.completed', payload: {} },
    { kind: 'event', type: 'agent.completed', payload: {} },
  ];
}

// The steps of one turn, computed from the message alone so that a restarted server rebuilds them.
// `end` ("work.failed" or "work.cancelled", from /__control/assistant/end-next): the turn runs as a
// work item and ends so after its first tool, without an answer.
const SLOW_ANSWER_MS = 16000;

function scriptFor(text, reply, end) {
  if (reply) return replyScript(reply);
  const lower = (text || '').toLowerCase();
  const long = lower.includes('long');
  const query = oneLine(text);
  const steps = [
    { kind: 'status', phase: 'prepare', step: 'context', message: 'Preparing your workspace' },
    { kind: 'event', type: 'agent.started', payload: {} },
    { kind: 'event', type: 'assistant.thinking.started', payload: {} },
    { kind: 'event', type: 'assistant.message_update.thinking_delta', payload: { delta: 'Looking at the question. ' } },
    { kind: 'event', type: 'assistant.message_update.thinking_delta', payload: { delta: 'Comparing options.' } },
    { kind: 'event', type: 'assistant.message_update.thinking_end', payload: {} },
    { kind: 'tool', name: 'web_search', args: { query }, phase: 'started', message: `Searching "${query}"...` },
    { kind: 'tool', name: 'web_search', args: { query }, phase: 'completed', message: `Searching "${query}" done.` },
  ];
  if (end) {
    steps.splice(1, 0, { kind: 'event', type: 'work.started', payload: { phase: 'model' } });
    steps.push({ kind: 'event', type: end, payload: end === 'work.failed'
      ? { message: 'The run failed. Please retry.' } : { message: 'Stopped' } });
    return steps;
  }
  if (lower.includes('approval')) {
    steps.push({ kind: 'approval', summary: 'Run the fare calculator' });
  }
  const ask = askVariantOf(lower);
  if (ask) {
    steps.push({ kind: 'ask', variant: ask });
    steps.push({ kind: 'event', type: 'turn.completed', payload: {} });
    steps.push({ kind: 'event', type: 'agent.completed', payload: {} });
    return steps;
  }
  if (lower.includes('fail')) {
    steps.push({ kind: 'event', type: 'agent.failed',
      payload: { userMessage: 'The run failed. Please retry.', reason: 'scripted_failure' } });
    return steps;
  }
  // "slow": the answer keeps working past the client's 15 seconds before it goes on.
  if (/\bslow\b/.test(lower)) steps.push({ kind: 'pause', ms: SLOW_ANSWER_MS });
  steps.push({ kind: 'tool', name: 'read_file', args: { path: 'fares.csv' }, phase: 'started',
    message: 'Reading fares.csv...' });
  steps.push({ kind: 'tool', name: 'read_file', args: { path: 'fares.csv' }, phase: 'completed',
    message: 'Reading fares.csv done.' });
  const full = answerText(text, long);
  const revisions = long ? 80 : 8;
  for (let r = 1; r <= revisions; r += 1) {
    const upto = Math.ceil((full.length * r) / revisions);
    steps.push({ kind: 'stream', revision: r, text: full.slice(0, upto), state: 'open' });
  }
  steps.push({ kind: 'stream', revision: revisions + 1, text: full, state: 'promoted' });
  steps.push({ kind: 'final', text: full, files: /\bfiles\b/.test(lower) });
  steps.push({ kind: 'event', type: 'turn.completed', payload: {} });
  steps.push({ kind: 'event', type: 'agent.completed', payload: {} });
  return steps;
}

class Assistant {
  constructor(state, gateway, chat) {
    this.state = state;
    this.gateway = gateway;
    this.chat = chat;
    this.data = state.load('assistant', null) || { turns: {}, acks: {}, seq: 0 };
    this.timers = new Map();
    this.stepMs = STEP_MS;
    this.paused = false;
    this.muted = false; // no echo and no turn: a test plays the events itself
    this.control = {
      ends: [],            // "work.failed" / "work.cancelled": how the next turns end
      dropsAfterTool: 0,   // turns whose socket is dropped once their first tool completed
      emptySyncs: [],      // {nextCursor}: syncs from a cursor answered with nothing newer
    };
    this.turnEnded = new EventEmitter(); // 'ended' with the conversation id
  }

  // Resolves once the conversation has no turn running.
  whenTurnsEnd(conversationId) {
    const running = () => Object.values(this.data.turns).some((t) => t.conversationId === conversationId);
    if (!running()) return Promise.resolve();
    return new Promise((resolve) => {
      const check = (c) => {
        if (c !== conversationId || running()) return;
        this.turnEnded.off('ended', check);
        resolve();
      };
      this.turnEnded.on('ended', check);
    });
  }

  save() { this.state.save('assistant', this.data); }

  emit(event, data) { this.gateway.emit(event, data); }

  // A user message was stored: echo it and start a turn, or, for an answer to a form, update the form.
  onUserMessage({ conversation, message }) {
    if (this.muted) return;
    this.emit('timeline:message.created', { conversationId: conversation.id, payload: wireRow(message) });
    const answer = message.metadata && message.metadata.interactiveResponse;
    if (answer && typeof answer === 'object') {
      const reply = this.answerForm(conversation.id, answer);
      if (reply) this.startTurn(conversation.id, '', reply);
      return;
    }
    this.startTurn(conversation.id, message.content.text || '', null);
  }

  startTurn(conversationId, text, reply) {
    this.data.seq += 1;
    const id = `turn-${this.data.seq}`;
    const end = reply ? null : this.control.ends.shift() || null;
    const drop = !reply && this.control.dropsAfterTool > 0;
    if (drop) this.control.dropsAfterTool -= 1;
    this.data.turns[id] = { id, conversationId, text, reply, end, drop, next: 0, activity: [], approvalId: null };
    this.save();
    this.schedule(id);
  }

  // The form's new status, or null when the answer names no pending form.
  answerForm(conversationId, answer) {
    const row = this.rows(conversationId).find((m) => m.metadata && m.metadata.interactiveRequest &&
      m.metadata.interactiveRequest.requestId === answer.requestId);
    if (!row || row.metadata.interactiveRequest.status !== 'pending') return null;
    const declined = answer.status === 'declined';
    const values = !declined && answer.values && typeof answer.values === 'object' ? answer.values : {};
    row.metadata = { ...row.metadata, interactiveRequest: { ...row.metadata.interactiveRequest,
      status: declined ? 'declined' : 'submitted', response: { values } } };
    row.updatedAt = new Date().toISOString();
    this.chat.save();
    this.emit('timeline:message.updated', { conversationId, payload: wireRow(row) });
    return declined ? 'declined' : 'submitted';
  }

  schedule(id) {
    if (this.timers.has(id) || this.paused) return;
    this.timers.set(id, setTimeout(() => {
      this.timers.delete(id);
      this.advance(id);
    }, this.stepMs));
  }

  resumeAll() { for (const id of Object.keys(this.data.turns)) this.schedule(id); }

  stop(conversationId) {
    for (const t of Object.values(this.data.turns)) {
      if (t.conversationId !== conversationId) continue;
      clearTimeout(this.timers.get(t.id));
      this.timers.delete(t.id);
      delete this.data.turns[t.id];
      if (t.end) this.event(t, 'work.cancelled', { message: 'Stopped' }); // a work item ends so
      this.event(t, 'turn.interrupted', { userVisible: false, reason: 'stopped' });
    }
    this.save();
    this.turnEnded.emit('ended', conversationId);
  }

  event(turn, type, payload) {
    const now = new Date().toISOString();
    const id = `evt-${turn.id}-${turn.next}-${type}`;
    if (turn.end && (type.startsWith('work.') || type.startsWith('tool.'))) payload = { workId: `work-${turn.id}`, ...payload };
    if (type === 'agent.failed') {
      // the failure notice stays in the transcript under the event's id, as the client shows it live
      this.chat.addMessage(turn.conversationId, { id, sender: 'agent', type: 'notify', status: 'delivered',
        rowKind: 'transcript.assistant', durability: 'transcript', createdAt: now, updatedAt: now,
        content: { text: payload.userMessage, metadata: { eventType: type, reason: payload.reason } } });
      this.chat.save();
    }
    this.emit('timeline:event.created', { id, conversationId: turn.conversationId, type, payload,
      createdAt: now, updatedAt: now, agentEventSeq: turn.next });
  }

  advance(id) {
    const turn = this.data.turns[id];
    if (!turn) return;
    if (turn.awaitsClient) {
      if (this.gateway.sockets().length === 0) {
        this.schedule(id);
        return;
      }
      turn.awaitsClient = false;
    }
    const steps = scriptFor(turn.text, turn.reply, turn.end);
    const step = steps[turn.next];
    if (!step) {
      delete this.data.turns[id];
      this.save();
      this.turnEnded.emit('ended', turn.conversationId);
      return;
    }
    const c = turn.conversationId;
    if (step.kind === 'pause') {
      turn.next += 1;
      this.save();
      this.timers.set(id, setTimeout(() => {
        this.timers.delete(id);
        this.schedule(id);
      }, step.ms));
      return;
    }
    if (step.kind === 'status') {
      this.emit('timeline:runtime.status', { conversationId: c, phase: step.phase, step: step.step, message: step.message });
    } else if (step.kind === 'event') {
      this.event(turn, step.type, step.payload);
    } else if (step.kind === 'tool') {
      const callId = `call-${turn.id}-${step.name}`;
      // the live event and the stored row carry the same words, so a reopened conversation reads as it streamed
      this.event(turn, `tool.execution.${step.phase}`,
        { toolName: step.name, toolCallId: callId, args: step.args, userMessage: step.message });
      if (step.phase === 'completed') {
        const now = new Date().toISOString();
        // the id a client derives from the completed event: "tool-completed-tool-", conversation, call
        this.chat.addMessage(c, { id: `tool-completed-tool-${c}-${callId}`,
          sender: 'agent', type: 'notify', rowKind: 'transcript.tool.completed', durability: 'transcript',
          toolName: step.name, toolCallId: callId, status: 'delivered', createdAt: now,
          content: { text: step.message, metadata: { eventType: 'tool.execution.completed', toolName: step.name } } });
        this.chat.save();
        if (turn.drop) {
          // once the client has the tool, the link goes down as a network would drop it; the turn
          // carries on without the client
          turn.drop = false;
          // and the turn goes on once a client is back, as a backend that keeps the rest for it
          setTimeout(() => {
            turn.awaitsClient = true;
            for (const socket of this.gateway.sockets()) socket.conn.close();
          }, this.stepMs / 2);
        }
      }
    } else if (step.kind === 'approval') {
      if (!turn.approvalId) {
        const a = this.chat.addApproval(c, step.summary);
        turn.approvalId = a.id;
        this.event(turn, 'approval.requested', { approvalId: a.id, summary: step.summary, userMessage: step.summary,
          expiresAt: a.expiresAt });
        this.save();
      }
      const a = this.chat.data.approvals.find((x) => x.id === turn.approvalId);
      if (a && a.status === 'pending') {
        this.schedule(id); // waits for the decision
        return;
      }
      this.event(turn, 'approval.resolved', { approvalId: turn.approvalId, outcome: a ? a.decision : 'expired' });
    } else if (step.kind === 'ask') {
      const now = new Date().toISOString();
      const requestId = `req-${turn.id}`;
      const row = this.chat.addMessage(c, { id: `ask-${turn.id}`, sender: 'agent', type: 'text', status: 'delivered',
        agentType: 'tool_ask', rowKind: 'transcript.assistant', durability: 'transcript', createdAt: now,
        trigger: 'agentResponse', content: { text: 'I need a few details first.' },
        metadata: { interactiveRequest: askRequest(requestId, step.variant) } });
      this.chat.save();
      this.emit('timeline:message.created', { conversationId: c, payload: wireRow(row) });
    } else if (step.kind === 'stream') {
      const now = new Date().toISOString();
      turn.streamStartedAt = turn.streamStartedAt || now;
      const snapshot = { conversationId: c, streamPartId: `part-${turn.id}`, messageId: `answer-${turn.id}`,
        streamId: `stream-${turn.id}`, responseId: `resp-${turn.id}`, revision: step.revision, state: step.state,
        text: step.text, phase: 'final_answer', streamStartedAt: turn.streamStartedAt, updatedAt: now };
      turn.activity = step.state === 'open' ? [{ _id: snapshot.messageId, id: snapshot.messageId, conversationId: c,
        sender: 'agent', type: 'text', content: { text: step.text, metadata: { protocol: 2, streamState: 'open' } },
        agentStreamPartId: snapshot.streamPartId, streamRevision: step.revision, rowKind: 'activity.assistant.streaming',
        durability: 'activity', phase: 'final_answer', isStreaming: true, createdAt: turn.streamStartedAt }] : [];
      this.emit('timeline:assistant.stream', { conversationId: c, payload: snapshot });
    } else if (step.kind === 'final') {
      const row = this.chat.addMessage(c, { id: `answer-${turn.id}`, sender: 'agent', type: 'text', status: 'delivered',
        phase: 'final_answer', rowKind: 'transcript.assistant', durability: 'transcript',
        agentStreamPartId: `part-${turn.id}`, agentStreamId: `stream-${turn.id}`, responseId: `resp-${turn.id}`,
        clientMessageId: `part-${turn.id}`, streamRevision: scriptFor(turn.text, turn.reply, turn.end).filter((s) => s.kind === 'stream').length,
        trigger: 'agentResponse', content: { text: step.text,
          ...(step.files && this.state.fileKinds ? { attachments: this.state.fileKinds() } : {}) } });
      if (step.files) this.state.save('uploads', this.state.uploads);
      this.chat.save();
      // the fields the notification banners read to tell a final answer of the transcript
      this.emit('timeline:message.created', { conversationId: c, payload: { ...wireRow(row), role: 'assistant',
        agentType: 'assistant_text', channelType: 'websocket', text: step.text } });
    }
    turn.next += 1;
    this.save();
    this.schedule(id);
  }

  // A background run's notice after whatever ran before: its work starts, a tool of it runs, its
  // notify row (naming the work) is stored and pushed, and the work completes.
  notice(conversationId, { text = 'Your daily fares report is ready.', workId, tool = true } = {}) {
    this.data.seq += 1;
    const work = workId || `work-notice-${this.data.seq}`;
    const turn = { id: `notice-${this.data.seq}`, conversationId, next: 0 };
    const step = (type, payload) => { this.event(turn, type, { workId: work, ...payload }); turn.next += 1; };
    step('work.started', { phase: 'tool' });
    if (tool) {
      const callId = `call-${turn.id}-read_file`;
      const args = { toolName: 'read_file', toolCallId: callId, args: { path: 'report.csv' } };
      step('tool.execution.started', { ...args, userMessage: 'Reading report.csv...' });
      step('tool.execution.completed', { ...args, userMessage: 'Reading report.csv done.' });
      const now = new Date().toISOString();
      this.chat.addMessage(conversationId, { id: `tool-completed-tool-${conversationId}-${callId}`, sender: 'agent',
        type: 'notify', rowKind: 'transcript.tool.completed', durability: 'transcript', toolName: 'read_file',
        toolCallId: callId, status: 'delivered', createdAt: now,
        content: { text: 'Reading report.csv done.', metadata: { eventType: 'tool.execution.completed',
          toolName: 'read_file', workId: work } } });
    }
    const now = new Date().toISOString();
    const row = this.chat.addMessage(conversationId, { id: `notice-${turn.id}`, sender: 'agent', type: 'notify',
      status: 'delivered', rowKind: 'transcript.assistant', durability: 'transcript', createdAt: now,
      updatedAt: now, content: { text, metadata: { workId: work } } });
    this.chat.save();
    this.emit('timeline:message.created', { conversationId, payload: wireRow(row) });
    step('work.completed', {});
    return row;
  }

  // Rows of a conversation, oldest first.
  rows(conversationId) {
    return this.chat.data.messages.filter((m) => m.conversationId === conversationId)
      .sort((a, b) => (isAfter(cursorOf(a), cursorOf(b)) ? 1 : -1));
  }

  latestCursor(conversationId) {
    const rows = this.rows(conversationId);
    return rows.length ? cursorOf(rows[rows.length - 1]) : null;
  }

  activityOf(conversationId) {
    const out = [];
    for (const t of Object.values(this.data.turns)) if (t.conversationId === conversationId) out.push(...t.activity);
    return out;
  }

  resume(params, userId) {
    const limit = Math.max(1, Math.min(100, Number(params.limit) || 100));
    const acks = this.data.acks[userId] || {};
    const list = this.chat.listConversations({ limit }).conversations;
    return {
      conversations: list.map((c) => {
        const latest = this.latestCursor(c.id);
        const acked = acks[c.id] || null;
        return { conversation: { id: c.id }, needsSync: !!latest && isAfter(latest, acked), ackedCursor: acked,
          activity: this.activityOf(c.id) };
      }),
    };
  }

  // Rows newer than the cursor (all rows without one), newest first, at most limit of them.
  sync(params) {
    const id = String(params.conversationId || '').trim();
    if (!this.chat.conversation(id)) {
      const err = new Error('Conversation not found');
      err.code = 'not_found';
      throw err;
    }
    const limit = Math.max(1, Math.min(100, Number(params.limit) || 30));
    const cursor = typeof params.cursor === 'string' ? params.cursor.trim() : '';
    if (cursor && this.control.emptySyncs.length) {
      // as a backend that pages by its own cursors: nothing newer, and a cursor to the rows before
      const rule = this.control.emptySyncs.shift();
      return { timeline: [], nextCursor: rule.nextCursor ?? 'b:*', latestCursor: this.latestCursor(id) };
    }
    const all = this.rows(id);
    const newer = all.filter((r) => !cursor || isAfter(cursorOf(r), cursor)).reverse();
    const slice = newer.slice(0, limit);
    const olderCount = all.length - slice.length;
    return {
      timeline: slice.map(wireRow),
      nextCursor: olderCount > 0 ? String(slice.length) : null,
      latestCursor: this.latestCursor(id),
    };
  }

  ack(params, userId) {
    const acks = Array.isArray(params.acks) ? params.acks : [];
    const mine = this.data.acks[userId] || (this.data.acks[userId] = {});
    for (const a of acks) {
      if (!a || typeof a.conversationId !== 'string' || typeof a.cursor !== 'string') continue;
      if (isAfter(a.cursor, mine[a.conversationId] || null)) mine[a.conversationId] = a.cursor;
    }
    this.save();
    return { acknowledged: acks.length };
  }
}

// Hooks the assistant to the chat store and the gateway; call once both exist.
function attachAssistant(router, state, io) {
  const { gateway } = io;
  const chat = state.chat;
  const assistant = new Assistant(state, gateway, chat);
  state.assistant = assistant;
  chat.events.on('message', (e) => assistant.onUserMessage(e));
  const userOf = (ctx) => (ctx.socket.data.user && ctx.socket.data.user.id) || 'anonymous';
  gateway.method('timeline.resume', (params, ctx) => assistant.resume(params, userOf(ctx)));
  gateway.method('timeline.sync', (params) => assistant.sync(params));
  gateway.method('timeline.ack', (params, ctx) => assistant.ack(params, userOf(ctx)));
  io.hooks.onListen.push(() => assistant.resumeAll());

  // {"stepMs": 20}: pace of the scripted turns; {"muted": true}: user messages start nothing.
  router.post('/__control/assistant/pace', (ctx) => {
    if (ctx.body && ctx.body.stepMs) assistant.stepMs = Number(ctx.body.stepMs);
    if (ctx.body && typeof ctx.body.muted === 'boolean') assistant.muted = ctx.body.muted;
    ctx.json(200, { ok: true, stepMs: assistant.stepMs, muted: assistant.muted });
  });
  // {"with": "work.failed"} or {"with": "work.cancelled"}, "times": the next turns end so after their
  // first tool, as work items, without an answer.
  router.post('/__control/assistant/end-next', (ctx) => {
    const b = ctx.body || {};
    if (!['work.failed', 'work.cancelled'].includes(b.with)) return ctx.json(400, { ok: false });
    for (let i = 0; i < (b.times ?? 1); i += 1) assistant.control.ends.push(b.with);
    return ctx.json(200, { ok: true });
  });
  // {"times": 1}: the next turns drop every socket once their first tool completed, and carry on when
  // a client is connected again.
  router.post('/__control/assistant/drop-after-tool', (ctx) => {
    assistant.control.dropsAfterTool += Number((ctx.body || {}).times ?? 1);
    ctx.json(200, { ok: true });
  });
  // {"nextCursor": "b:*", "times": 1}: the next syncs from a cursor answer `timeline: []` with that
  // next cursor, as a backend paging by cursors of its own.
  router.post('/__control/assistant/empty-sync', (ctx) => {
    const b = ctx.body || {};
    for (let i = 0; i < (b.times ?? 1); i += 1) assistant.control.emptySyncs.push({ nextCursor: b.nextCursor });
    ctx.json(200, { ok: true });
  });
  // {"conversationId": "...", "text": "...", "workId": "...", "tool": true}: a background run's notice,
  // under its own work id, after whatever the conversation holds; answers the stored row.
  router.post('/__control/assistant/notice', (ctx) => {
    const b = ctx.body || {};
    if (!assistant.chat.conversation(b.conversationId)) return ctx.json(404, { ok: false });
    return ctx.json(200, { ok: true, row: wireRow(assistant.notice(b.conversationId, b)) });
  });
  // The stored rows of a conversation, oldest first, and the turns still running.
  router.get('/__control/assistant/state', (ctx) => {
    const id = ctx.query.conversationId;
    ctx.json(200, { rows: id ? assistant.rows(id).map(wireRow) : [], turns: Object.values(assistant.data.turns),
      acks: assistant.data.acks });
  });
}

module.exports = { attachAssistant, isAfter, scriptFor };
