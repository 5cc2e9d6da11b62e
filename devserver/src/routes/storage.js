'use strict';
// Attachment storage: the bytes behind the addresses that the access call hands out
// ("/__storage/download/<id>?sig=..."), refused with 403 once the address has expired; media
// renditions ("/playback", "/original", "/poster.webp") with their processing states and
// waveform peaks; and messages that carry attachments in every arrangement.
//
// Test controls:
// - POST /__control/storage/media {fileName, mimeType, kind, path | base64, processingStatus,
//   durationMs, width, height, waveformPeaks, playback, original, poster (base64 PNG/WebP)}:
//   stores an attachment (and its renditions) and answers its record.
// - POST /__control/storage/state {attachmentId, processingStatus}: "pending" to "ready" or "failed".
// - POST /__control/storage/message {conversationId, sender, text, attachments}: stores a message.
// - POST /__control/storage/file-kinds {conversationId}: stores an answer carrying one file of each
//   kind the preview tells apart (a .txt, a .json, comma-separated text named without a text
//   extension but typed "text/plain", a .pdf and a .zip) and answers its records. An answer to a
//   message that says "files" carries the same.

const crypto = require('crypto');
const fs = require('fs');
const path = require('path');

function register(router, state) {
  state.storage = state.storage || { media: {}, issued: {} };
  const storage = state.storage;

  // An access address: its signature remembers the attachment and when it stops working.
  state.issueAccess = (origin, id, expiresIn) => {
    const sig = crypto.randomBytes(6).toString('hex');
    storage.issued[sig] = { id, expiresAt: Date.now() + Math.max(0, Number(expiresIn ?? 3600)) * 1000 };
    return `${origin}/__storage/download/${encodeURIComponent(id)}?sig=${sig}`;
  };

  function bytesOf(id) {
    const m = storage.media[id];
    if (m && m.bytes) return m.bytes;
    if (m && m.path && fs.existsSync(m.path)) return fs.readFileSync(m.path);
    const dir = state.storageDir ? state.storageDir() : null;
    const file = dir ? path.join(dir, `${id}.bin`) : null;
    if (file && fs.existsSync(file)) return fs.readFileSync(file);
    return null;
  }

  function recordOf(id) {
    return (state.uploads && state.uploads.attachments[id]) || null;
  }

  function serve(ctx, id) {
    const grant = storage.issued[ctx.query.sig || ''];
    if (!grant || grant.id !== id || Date.now() >= grant.expiresAt) return ctx.text(403, 'AccessDenied');
    const bytes = bytesOf(id);
    if (!bytes) return ctx.text(404, 'NoSuchKey');
    const record = recordOf(id) || {};
    const type = record.mimeType || 'application/octet-stream';
    const range = /^bytes=(\d*)-(\d*)$/.exec(ctx.header('range') || '');
    const headers = { 'content-type': type, 'accept-ranges': 'bytes' };
    if (range && (range[1] || range[2])) {
      let start = range[1] ? Number(range[1]) : Math.max(0, bytes.length - Number(range[2]));
      let end = range[1] && range[2] ? Math.min(Number(range[2]), bytes.length - 1) : bytes.length - 1;
      if (start >= bytes.length) {
        ctx.res.writeHead(416, { 'content-range': `bytes */${bytes.length}` });
        return ctx.res.end();
      }
      ctx.res.writeHead(206, { ...headers, 'content-range': `bytes ${start}-${end}/${bytes.length}`,
        'content-length': end - start + 1 });
      return ctx.res.end(bytes.subarray(start, end + 1));
    }
    ctx.res.writeHead(200, { ...headers, 'content-length': bytes.length });
    return ctx.res.end(bytes);
  }

  router.get('/__storage/download/:id', (ctx) => serve(ctx, decodeURIComponent(ctx.params.id)));
  // A rendition path names the same bytes as its attachment id.
  router.get('/__storage/download/:id/:rendition', (ctx) => serve(ctx, decodeURIComponent(ctx.params.id)));

  // Loudness of 64 slices of the bytes, as a stand-in for decoded peaks.
  function peaksOf(bytes) {
    const n = 64;
    const out = [];
    const slice = Math.max(1, Math.floor(bytes.length / n));
    for (let i = 0; i < n; i += 1) {
      let sum = 0;
      const from = i * slice;
      const to = Math.min(bytes.length, from + slice);
      for (let k = from; k < to; k += 1) sum += Math.abs(bytes[k] - 128);
      out.push(to > from ? Math.round((sum / (to - from) / 128) * 100) / 100 : 0);
    }
    return out;
  }

  function store(id, record, bytes, file) {
    state.uploads.attachments[id] = record;
    storage.media[id] = { bytes: bytes || null, path: file || null };
  }

  router.post('/__control/storage/media', (ctx) => {
    const b = ctx.body || {};
    const file = b.path ? String(b.path) : null;
    const bytes = b.base64 ? Buffer.from(String(b.base64), 'base64') : null;
    if (!file && !bytes) return ctx.json(400, { ok: false, message: 'path or base64 is needed' });
    const data = bytes || fs.readFileSync(file);
    const seq = (state.uploads.seq += 1);
    const id = b.attachmentId || `att-${seq}-${crypto.randomBytes(3).toString('hex')}`;
    const record = { attachmentId: id, kind: b.kind, fileName: b.fileName, mimeType: b.mimeType,
      size: data.length, durationMs: b.durationMs, width: b.width, height: b.height,
      processingStatus: b.processingStatus };
    if (b.kind === 'audio') record.waveformPeaks = b.waveformPeaks || peaksOf(data);
    if (b.playback) {
      record.playbackAttachmentId = `${id}-playback`;
      store(record.playbackAttachmentId, { attachmentId: record.playbackAttachmentId, mimeType: b.mimeType }, bytes, file);
    }
    if (b.original) {
      record.originalAttachmentId = `${id}-original`;
      const original = b.original === true ? data : Buffer.from(String(b.original), 'base64');
      store(record.originalAttachmentId, { attachmentId: record.originalAttachmentId, mimeType: b.mimeType,
        fileName: b.fileName }, original, null);
    }
    if (b.poster) {
      record.posterAttachmentId = `${id}-poster`;
      store(record.posterAttachmentId, { attachmentId: record.posterAttachmentId, mimeType: 'image/png' },
        Buffer.from(String(b.poster), 'base64'), null);
    }
    for (const k of Object.keys(record)) if (record[k] === undefined) delete record[k];
    store(id, record, bytes, file);
    state.save('uploads', state.uploads);
    ctx.json(200, record);
  });

  router.post('/__control/storage/state', (ctx) => {
    const b = ctx.body || {};
    const record = recordOf(b.attachmentId);
    if (!record) return ctx.json(404, { ok: false });
    const next = String(b.processingStatus || '');
    if (!['pending', 'processing', 'ready', 'failed'].includes(next)) return ctx.json(400, { ok: false });
    record.processingStatus = next;
    if (next === 'ready' && !record.playbackAttachmentId && (record.kind === 'video' || record.kind === 'audio')) {
      record.playbackAttachmentId = `${record.attachmentId}-playback`;
      const media = storage.media[record.attachmentId] || {};
      store(record.playbackAttachmentId, { attachmentId: record.playbackAttachmentId, mimeType: record.mimeType },
        media.bytes, media.path);
    }
    state.save('uploads', state.uploads);
    ctx.json(200, record);
  });

  // One file of each kind the preview tells apart, stored once under fixed ids.
  const FILE_KINDS = [
    { attachmentId: 'kind-notes', fileName: 'notes.txt', mimeType: 'text/plain',
      text: 'Packing list\n- tickets\n- charger\n- café card\n' },
    { attachmentId: 'kind-fares', fileName: 'fares.json', mimeType: 'application/json',
      text: '{"train":{"price":42,"stops":["Lyon","Dijon"]},"bus":{"price":19}}' },
    { attachmentId: 'kind-export', fileName: 'fares.export', mimeType: 'text/plain',
      text: 'option,price,notes\ntrain,42,fastest\nbus,19,cheapest\n' },
    { attachmentId: 'kind-ticket', fileName: 'ticket.pdf', mimeType: 'application/pdf',
      text: '%PDF-1.4\n1 0 obj <<>> endobj\ntrailer <<>>\n%%EOF\n' },
    { attachmentId: 'kind-bundle', fileName: 'bundle.zip', mimeType: 'application/zip',
      base64: 'UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==' },
  ];
  state.fileKinds = () => FILE_KINDS.map((k) => {
    const bytes = k.base64 ? Buffer.from(k.base64, 'base64') : Buffer.from(k.text, 'utf8');
    const record = { attachmentId: k.attachmentId, kind: 'file', fileName: k.fileName, mimeType: k.mimeType,
      size: bytes.length, processingStatus: 'ready' };
    store(k.attachmentId, record, bytes, null);
    return record;
  });

  router.post('/__control/storage/file-kinds', (ctx) => {
    const b = ctx.body || {};
    const chat = state.chat;
    let conversationId = b.conversationId;
    if (!conversationId) {
      conversationId = chat.nextId('conv');
      chat.data.conversations.push({ id: conversationId, title: b.title || 'Travel files', folderId: null,
        status: 'idle', createdAt: chat.now(), updatedAt: chat.now() });
    }
    const records = state.fileKinds();
    state.save('uploads', state.uploads);
    const message = { id: chat.nextId('msg'), conversationId, sender: 'agent', type: 'text', status: 'delivered',
      phase: 'final_answer', createdAt: chat.now(), updatedAt: chat.now(),
      content: { text: 'Here are your travel files.', attachments: records } };
    chat.data.messages.push(message);
    chat.save();
    ctx.json(200, { conversationId, messageId: message.id, attachments: records });
  });

  router.post('/__control/storage/message', (ctx) => {
    const b = ctx.body || {};
    const chat = state.chat;
    let conversationId = b.conversationId;
    if (!conversationId) {
      conversationId = chat.nextId('conv');
      chat.data.conversations.push({ id: conversationId, title: b.title || 'Attachments', folderId: null,
        status: 'idle', createdAt: chat.now(), updatedAt: chat.now() });
    }
    const message = { id: chat.nextId('msg'), conversationId, sender: b.sender || 'agent', type: 'text',
      status: 'delivered', createdAt: chat.now(), updatedAt: chat.now(),
      content: { text: b.text || '', attachments: Array.isArray(b.attachments) ? b.attachments : [] } };
    if (message.sender !== 'user') message.phase = 'final_answer';
    chat.data.messages.push(message);
    chat.save();
    ctx.json(200, { conversationId, messageId: message.id });
  });
}

module.exports = { register };
