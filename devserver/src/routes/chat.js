'use strict';
// Conversations, folders, history, approvals and messages of the chat's REST API.

const { ChatStore } = require('../chat_store');

function text(v) { return typeof v === 'string' ? v : ''; }

// The next hold rule for a send reply, consumed once per use.
function takeHold(state) {
  const rule = state.sendReplyHolds[0];
  if (!rule) return null;
  rule.times -= 1;
  if (rule.times <= 0) state.sendReplyHolds.shift();
  return rule;
}

function register(router, state) {
  state.chat = state.chat || new ChatStore(state);
  const chat = state.chat;
  const held = []; // sends whose reply waits

  router.get('/conversations', (ctx) => {
    ctx.reply(200, chat.listConversations({ limit: ctx.query.limit, cursor: ctx.query.cursor }));
  });
  router.get('/conversations/:id/history', (ctx) => {
    if (!chat.conversation(ctx.params.id)) return ctx.reply(404, undefined, 'Conversation not found');
    return ctx.reply(200, chat.history(ctx.params.id, { limit: ctx.query.limit, cursor: ctx.query.cursor }));
  });
  router.get('/conversations/:id/approvals', (ctx) => {
    if (!chat.conversation(ctx.params.id)) return ctx.reply(404, undefined, 'Conversation not found');
    return ctx.reply(200, { pendingApprovals: chat.pendingApprovals(ctx.params.id) });
  });
  router.post('/conversations/:id/move', (ctx) => {
    const folderId = (ctx.body || {}).folderId ?? null;
    if (folderId !== null && !chat.folder(folderId)) return ctx.reply(404, undefined, 'Folder not found');
    const c = chat.updateConversation(ctx.params.id, { folderId });
    return c ? ctx.reply(200, { conversation: c }) : ctx.reply(404, undefined, 'Conversation not found');
  });
  router.post('/conversations/:id/rename', (ctx) => {
    const title = text((ctx.body || {}).title).trim();
    if (!title) return ctx.reply(400, undefined, 'Title is required');
    const c = chat.updateConversation(ctx.params.id, { title });
    return c ? ctx.reply(200, { conversation: c }) : ctx.reply(404, undefined, 'Conversation not found');
  });
  router.post('/conversations/:id/stop', (ctx) => {
    const c = chat.updateConversation(ctx.params.id, { status: 'idle' });
    if (c && state.assistant) state.assistant.stop(c.id);
    return c ? ctx.reply(200, { conversation: c, stopped: true }) : ctx.reply(404, undefined, 'Conversation not found');
  });
  router.delete('/conversations/:id', (ctx) => {
    if (!chat.deleteConversation(ctx.params.id)) return ctx.reply(404, undefined, 'Conversation not found');
    return ctx.reply(200, { deleted: true });
  });

  router.get('/conversation-folders', (ctx) => ctx.reply(200, { folders: chat.folders() }));
  router.post('/conversation-folders', (ctx) => {
    const name = text((ctx.body || {}).name).trim();
    if (!name) return ctx.reply(400, undefined, 'Folder name is required');
    return ctx.reply(201, { folder: chat.createFolder(name) });
  });
  router.post('/conversation-folders/:id/rename', (ctx) => {
    const name = text((ctx.body || {}).name).trim();
    if (!name) return ctx.reply(400, undefined, 'Folder name is required');
    const f = chat.renameFolder(ctx.params.id, name);
    return f ? ctx.reply(200, { folder: f }) : ctx.reply(404, undefined, 'Folder not found');
  });
  router.delete('/conversation-folders/:id', (ctx) => {
    if (!chat.deleteFolder(ctx.params.id)) return ctx.reply(404, undefined, 'Folder not found');
    return ctx.reply(200, { deleted: true });
  });

  router.post('/approvals/:id/resolve', (ctx) => {
    const decision = text((ctx.body || {}).decision);
    if (!['allow-once', 'allow-always', 'deny'].includes(decision)) return ctx.reply(400, undefined, 'Unknown decision');
    const a = chat.resolveApproval(ctx.params.id, decision);
    return a ? ctx.reply(200, { approval: a }) : ctx.reply(404, undefined, 'Approval not found');
  });

  router.post('/messages', (ctx) => {
    const body = ctx.body || {};
    const hasText = text(body.text).trim().length > 0;
    const attachments = Array.isArray(body.attachments) ? body.attachments : [];
    if (!hasText && attachments.length === 0) return ctx.reply(400, undefined, 'A message needs text or attachments');
    // An id the server does not know is the client's local id of a new chat: the server assigns its own.
    let conversation = body.conversationId ? chat.conversation(body.conversationId) : null;
    if (!conversation) {
      const title = hasText ? text(body.text).trim().slice(0, 60) : 'New conversation';
      conversation = chat.createConversation({ title, folderId: body.folderId || null });
    }
    const message = chat.addMessage(conversation.id, {
      sender: 'user', type: 'user', clientMessageId: body.clientMessageId || null,
      channel: body.channel || null, channelType: body.channelType || null,
      content: { text: hasText ? body.text : '', attachments }, metadata: body.meta || {},
    });
    const reply = () => ctx.reply(201, { conversation: chat.conversation(conversation.id), message });
    const hold = takeHold(state);
    if (!hold) return reply();
    // The turn runs over the gateway while the reply waits, as a slow backend answers.
    return new Promise((resolve) => {
      const entry = { conversationId: conversation.id, clientMessageId: message.clientMessageId, message };
      let done = false;
      const release = () => {
        if (done) return;
        done = true;
        held.splice(held.indexOf(entry), 1);
        reply();
        resolve();
      };
      entry.release = release;
      held.push(entry);
      if (hold.ms) setTimeout(release, hold.ms);
      if (hold.untilTurnEnds && state.assistant) state.assistant.whenTurnsEnd(conversation.id).then(release);
    });
  });
  router.delete('/messages/:id', (ctx) => {
    if (!chat.deleteMessage(ctx.params.id)) return ctx.reply(404, undefined, 'Message not found');
    return ctx.reply(200, { deleted: true });
  });

  // Test control: the replies to the next POST /messages wait. {"ms": 3000}: that long;
  // {"untilTurnEnds": true}: until the turn it starts has ended; neither: until released.
  router.post('/__control/chat/hold-send-reply', (ctx) => {
    const b = ctx.body || {};
    state.sendReplyHolds.push({ times: 1, ...b });
    ctx.json(200, { ok: true });
  });
  // The sends whose reply waits: conversation, client message id and the stored row.
  router.get('/__control/chat/held-send-replies', (ctx) => {
    ctx.json(200, { held: held.map(({ conversationId, clientMessageId, message }) => ({ conversationId, clientMessageId, message })) });
  });
  router.post('/__control/chat/release-send-replies', (ctx) => {
    const count = held.length;
    for (const entry of [...held]) entry.release();
    ctx.json(200, { ok: true, released: count });
  });

  // Test control: seed an approval for a conversation.
  router.post('/__control/chat/approval', (ctx) => {
    const b = ctx.body || {};
    ctx.json(200, { approval: chat.addApproval(b.conversationId, b.summary || 'Run a tool', b.ttlMs) });
  });
}

module.exports = { register };
