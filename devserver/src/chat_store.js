'use strict';
// Conversations, folders, messages and approvals of the stand-in backend, persisted under the
// data dir as "chat" so that they survive a restart. Routes and the scripted assistant use this API;
// `events` emits 'message' ({conversation, message}) after a user message is stored.

const { EventEmitter } = require('events');

class ChatStore {
  constructor(state) {
    this.state = state;
    this.events = new EventEmitter();
    this.data = state.load('chat', null) || { seq: 0, conversations: [], folders: [], messages: [], approvals: [] };
  }

  save() { this.state.save('chat', this.data); }

  nextId(prefix) {
    this.data.seq += 1;
    return `${prefix}-${this.data.seq}`;
  }

  now() { return new Date().toISOString(); }

  // Pages of a list ordered as given: the cursor is the index of the next item.
  static page(items, limit, cursor) {
    const start = Math.max(0, Number.parseInt(cursor || '0', 10) || 0);
    const size = Math.max(1, Number.parseInt(limit || '30', 10) || 30);
    const slice = items.slice(start, start + size);
    const next = start + size < items.length ? String(start + size) : null;
    return { slice, nextCursor: next };
  }

  // Conversations, most recently updated first.
  listConversations({ limit, cursor } = {}) {
    const sorted = [...this.data.conversations].sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : -1));
    const { slice, nextCursor } = ChatStore.page(sorted, limit, cursor);
    return { conversations: slice, nextCursor };
  }

  conversation(id) { return this.data.conversations.find((c) => c.id === id) || null; }

  createConversation({ title = 'New conversation', folderId = null } = {}) {
    const c = { id: this.nextId('conv'), title, folderId, status: 'idle', createdAt: this.now(), updatedAt: this.now() };
    this.data.conversations.push(c);
    this.save();
    return c;
  }

  updateConversation(id, changes) {
    const c = this.conversation(id);
    if (!c) return null;
    Object.assign(c, changes, { updatedAt: this.now() });
    this.save();
    return c;
  }

  deleteConversation(id) {
    const before = this.data.conversations.length;
    this.data.conversations = this.data.conversations.filter((c) => c.id !== id);
    this.data.messages = this.data.messages.filter((m) => m.conversationId !== id);
    this.save();
    return this.data.conversations.length !== before;
  }

  folders() { return this.data.folders; }
  folder(id) { return this.data.folders.find((f) => f.id === id) || null; }

  createFolder(name) {
    const f = { id: this.nextId('folder'), name, createdAt: this.now() };
    this.data.folders.push(f);
    this.save();
    return f;
  }

  renameFolder(id, name) {
    const f = this.folder(id);
    if (!f) return null;
    f.name = name;
    this.save();
    return f;
  }

  deleteFolder(id) {
    if (!this.folder(id)) return false;
    this.data.folders = this.data.folders.filter((f) => f.id !== id);
    for (const c of this.data.conversations) if (c.folderId === id) c.folderId = null;
    this.save();
    return true;
  }

  // Stores a message; a user message raises 'message' for whoever drives the assistant.
  addMessage(conversationId, fields) {
    const m = { id: this.nextId('msg'), conversationId, createdAt: this.now(), status: 'sent', ...fields };
    this.data.messages.push(m);
    this.updateConversation(conversationId, {});
    if (m.sender === 'user') this.events.emit('message', { conversation: this.conversation(conversationId), message: m });
    return m;
  }

  message(id) { return this.data.messages.find((m) => m.id === id) || null; }

  deleteMessage(id) {
    const before = this.data.messages.length;
    this.data.messages = this.data.messages.filter((m) => m.id !== id);
    this.save();
    return this.data.messages.length !== before;
  }

  // History rows, newest first, paged by cursor.
  history(conversationId, { limit, cursor } = {}) {
    const rows = this.data.messages.filter((m) => m.conversationId === conversationId).reverse();
    const { slice, nextCursor } = ChatStore.page(rows, limit, cursor);
    return { timeline: slice, nextCursor };
  }

  addApproval(conversationId, summary, ttlMs = 3600000) {
    const a = { id: this.nextId('approval'), conversationId, summary, status: 'pending',
      createdAt: this.now(), expiresAt: new Date(Date.now() + ttlMs).toISOString() };
    this.data.approvals.push(a);
    this.save();
    return a;
  }

  pendingApprovals(conversationId) {
    return this.data.approvals.filter((a) => a.conversationId === conversationId && a.status === 'pending');
  }

  resolveApproval(id, decision) {
    const a = this.data.approvals.find((x) => x.id === id);
    if (!a) return null;
    a.status = 'resolved';
    a.decision = decision;
    this.save();
    return a;
  }
}

module.exports = { ChatStore };
