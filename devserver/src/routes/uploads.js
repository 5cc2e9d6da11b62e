'use strict';
// Uploads: limits, presigned single uploads, resumable multipart uploads, the loopback storage that
// takes the bytes (and answers each part with an "etag"), attachment access and transcription.

const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');

const PART_SIZE = 8 * 1024 * 1024;
const EXTENSIONS = ['png', 'jpg', 'jpeg', 'jfif', 'webp', 'gif', 'heic', 'heif', 'tif', 'tiff', 'bmp', 'svg', 'pdf',
  'docx', 'pptx', 'xls', 'xlsx', 'txt', 'md', 'html', 'htm', 'csv', 'tsv', 'json', 'yaml', 'yml', 'mp3', 'wav',
  'm4a', 'aac', 'flac', 'ogg', 'opus', 'mp4', 'mov', 'webm', 'mkv'];

function storageDir(state) {
  const dir = state.dataDir ? path.join(state.dataDir, 'storage') : path.join(os.tmpdir(), `osvara-storage-${process.pid}`);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

function sha256File(file) {
  return new Promise((resolve, reject) => {
    const hash = crypto.createHash('sha256');
    fs.createReadStream(file).on('data', (c) => hash.update(c)).on('end', () => resolve(hash.digest('hex'))).on('error', reject);
  });
}

// Reads a multipart/form-data body into {fields, files}; the boundary comes from the content type.
function parseForm(ctx) {
  const type = ctx.header('content-type') || '';
  const m = /boundary="?([^";]+)"?/i.exec(type);
  if (!type.startsWith('multipart/form-data') || !m) return null;
  const boundary = Buffer.from(`--${m[1]}`);
  const raw = ctx.rawBody;
  const out = { fields: {}, files: {} };
  let pos = raw.indexOf(boundary);
  while (pos >= 0) {
    const start = pos + boundary.length;
    if (raw.slice(start, start + 2).toString() === '--') break;
    const headerEnd = raw.indexOf('\r\n\r\n', start);
    if (headerEnd < 0) return null;
    const headers = raw.slice(start + 2, headerEnd).toString('utf8');
    const next = raw.indexOf(boundary, headerEnd);
    if (next < 0) return null;
    const content = raw.slice(headerEnd + 4, next - 2);
    const name = /name="([^"]*)"/i.exec(headers);
    const filename = /filename="([^"]*)"/i.exec(headers);
    const ctype = /content-type:\s*([^\r\n]+)/i.exec(headers);
    if (name) {
      if (filename) out.files[name[1]] = { filename: filename[1], contentType: ctype ? ctype[1].trim() : null, data: content };
      else out.fields[name[1]] = content.toString('utf8');
    }
    pos = next;
  }
  return out;
}

function kindOf(mimeType) {
  const t = String(mimeType || '');
  if (t.startsWith('video/')) return 'video';
  if (t.startsWith('audio/')) return 'audio';
  if (t.startsWith('image/')) return 'image';
  return 'document';
}

function register(router, state) {
  const uploads = state.load('uploads', null) || { seq: 0, objects: {}, multipart: {}, attachments: {} };
  state.uploads = uploads;
  const persist = () => state.save('uploads', uploads);
  const nextId = (prefix) => { uploads.seq += 1; return `${prefix}-${uploads.seq}-${crypto.randomBytes(3).toString('hex')}`; };
  const origin = (ctx) => `http://${ctx.header('host')}`;
  state.storageDir = () => storageDir(state);
  const constraints = { maxFiles: 4, maxFileBytes: 250 * 1024 * 1024, allowedExtensions: EXTENSIONS };

  function attachmentFor(file, kind) {
    const a = { attachmentId: nextId('att'), kind: kind || kindOf(file.mimeType), fileName: file.fileName,
      size: file.size, mimeType: file.mimeType, sha256: file.sha256 || undefined };
    uploads.attachments[a.attachmentId] = a;
    return a;
  }

  router.get('/uploads/constraints', (ctx) => ctx.reply(200, state.uploadConstraints || constraints));
  // Test control: replace the limits (null restores them).
  router.post('/__control/uploads/constraints', (ctx) => { state.uploadConstraints = ctx.body; ctx.json(200, { ok: true }); });
  router.get('/__control/uploads', (ctx) => ctx.json(200, uploads));

  router.post('/uploads/presign', (ctx) => {
    const files = (ctx.body || {}).files;
    if (!Array.isArray(files) || files.length === 0) return ctx.reply(400, undefined, 'No files to upload');
    const list = [];
    for (const f of files) {
      if (!f || typeof f.fileName !== 'string' || !Number.isInteger(f.size)) return ctx.reply(400, undefined, 'Invalid file');
      const key = nextId('obj');
      const attachment = attachmentFor(f);
      uploads.objects[key] = { expected: f, attachmentId: attachment.attachmentId, received: null };
      list.push({ uploadUrl: `${origin(ctx)}/__storage/object/${key}`, headers: { 'content-type': f.mimeType, 'x-upload-key': key }, attachment });
    }
    persist();
    return ctx.reply(200, { uploads: list });
  });

  router.put('/__storage/object/:key', (ctx) => {
    const o = uploads.objects[ctx.params.key];
    if (!o) return ctx.text(404, 'NoSuchUpload');
    const sha = crypto.createHash('sha256').update(ctx.rawBody).digest('hex');
    o.received = { size: ctx.rawBody.length, sha256: sha, contentLength: ctx.header('content-length') || null };
    fs.writeFileSync(path.join(storageDir(state), `${o.attachmentId}.bin`), ctx.rawBody);
    persist();
    return ctx.text(200, '', { etag: `"${crypto.createHash('md5').update(ctx.rawBody).digest('hex')}"` });
  });

  router.post('/uploads/multipart', (ctx) => {
    const file = (ctx.body || {}).file;
    if (!file || !Number.isInteger(file.size) || file.size <= 0) return ctx.reply(400, undefined, 'Invalid file');
    const uploadId = nextId('mpu');
    const partCount = Math.ceil(file.size / PART_SIZE);
    uploads.multipart[uploadId] = { uploadId, file, status: 'initiated', partSize: PART_SIZE, partCount, parts: {}, attachment: null };
    persist();
    return ctx.reply(201, { uploadId, partSize: PART_SIZE, partCount });
  });

  function inspection(u) {
    const parts = Object.values(u.parts).sort((a, b) => a.partNumber - b.partNumber)
      .map((p) => ({ partNumber: p.partNumber, size: p.size, etag: p.etag }));
    return { uploadId: u.uploadId, status: u.status, partSize: u.partSize, partCount: u.partCount, parts,
      attachment: u.attachment || undefined };
  }

  router.get('/uploads/multipart/:id', (ctx) => {
    const u = uploads.multipart[ctx.params.id];
    return u ? ctx.reply(200, inspection(u)) : ctx.reply(404, undefined, 'Upload not found');
  });
  // Test control: put an upload into a state ("completing", "uploaded") or drop parts' receipts.
  router.post('/__control/uploads/multipart/:id', (ctx) => {
    const u = uploads.multipart[ctx.params.id];
    if (!u) return ctx.json(404, { ok: false });
    const b = ctx.body || {};
    if (b.status) u.status = b.status;
    for (const n of b.dropParts || []) delete u.parts[n];
    persist();
    return ctx.json(200, inspection(u));
  });

  router.post('/uploads/multipart/:id/parts/:n', (ctx) => {
    const u = uploads.multipart[ctx.params.id];
    if (!u) return ctx.reply(404, undefined, 'Upload not found');
    const n = Number.parseInt(ctx.params.n, 10);
    if (!(n >= 1 && n <= u.partCount)) return ctx.reply(400, undefined, 'Invalid part number');
    const size = n < u.partCount ? u.partSize : u.file.size - u.partSize * (u.partCount - 1);
    return ctx.reply(200, { partNumber: n, size, uploadUrl: `${origin(ctx)}/__storage/part/${n}/${u.uploadId}` });
  });

  router.put('/__storage/part/:n/:id', (ctx) => {
    const u = uploads.multipart[ctx.params.id];
    if (!u) return ctx.text(404, 'NoSuchUpload');
    const n = Number.parseInt(ctx.params.n, 10);
    const expected = n < u.partCount ? u.partSize : u.file.size - u.partSize * (u.partCount - 1);
    if (ctx.rawBody.length !== expected) return ctx.text(400, `Part ${n} must be ${expected} bytes`);
    const fd = fs.openSync(path.join(storageDir(state), `${u.uploadId}.bin`), fs.existsSync(path.join(storageDir(state), `${u.uploadId}.bin`)) ? 'r+' : 'w+');
    try { fs.writeSync(fd, ctx.rawBody, 0, ctx.rawBody.length, (n - 1) * u.partSize); } finally { fs.closeSync(fd); }
    const etag = `"${crypto.createHash('md5').update(ctx.rawBody).digest('hex')}"`;
    u.parts[n] = { partNumber: n, size: ctx.rawBody.length, etag };
    persist();
    return ctx.text(200, '', { etag });
  });

  router.post('/uploads/multipart/:id/complete', async (ctx) => {
    const u = uploads.multipart[ctx.params.id];
    if (!u) return ctx.reply(404, undefined, 'Upload not found');
    if (u.status === 'uploaded' && u.attachment) return ctx.reply(200, { attachment: u.attachment });
    const b = ctx.body || {};
    const parts = Array.isArray(b.parts) ? b.parts : [];
    if (parts.length !== u.partCount) return ctx.reply(409, undefined, 'Parts are missing');
    for (let i = 0; i < parts.length; i += 1) {
      const p = parts[i];
      const held = u.parts[p.partNumber];
      if (p.partNumber !== i + 1 || !held || held.etag !== p.etag) return ctx.reply(409, undefined, `Part ${i + 1} does not match`);
    }
    u.status = 'completing';
    const digest = await sha256File(path.join(storageDir(state), `${u.uploadId}.bin`));
    if (digest !== b.sha256) {
      u.status = 'initiated';
      persist();
      return ctx.reply(422, undefined, 'The file does not match its digest');
    }
    u.status = 'uploaded';
    u.attachment = attachmentFor(u.file, u.file.kind);
    fs.renameSync(path.join(storageDir(state), `${u.uploadId}.bin`), path.join(storageDir(state), `${u.attachment.attachmentId}.bin`));
    persist();
    return ctx.reply(200, { attachment: u.attachment });
  });

  router.get('/uploads/attachments/:id/access', (ctx) => {
    const id = ctx.params.id;
    if (!uploads.attachments[id] && !(state.accessGrants && state.accessGrants[id])) return ctx.reply(404, undefined, 'Attachment not found');
    const grant = (state.accessGrants && state.accessGrants[id]) || {};
    const expiresIn = grant.expiresIn ?? 3600;
    const url = grant.url || (state.issueAccess ? state.issueAccess(origin(ctx), id, expiresIn)
      : `${origin(ctx)}/__storage/download/${encodeURIComponent(id)}?sig=${crypto.randomBytes(4).toString('hex')}`);
    const data = { ...grant, url, expiresIn };
    return ctx.reply(200, data);
  });
  // Test control: an access answer for an id ({id, url, expiresIn}; a known id otherwise gets the default).
  router.post('/__control/uploads/access', (ctx) => {
    const b = ctx.body || {};
    state.accessGrants = state.accessGrants || {};
    const { id, ...grant } = b;
    state.accessGrants[id] = grant;
    ctx.json(200, { ok: true });
  });

  router.post('/transcriptions', (ctx) => {
    const form = parseForm(ctx);
    if (!form) return ctx.reply(400, undefined, 'Expected a multipart form with its boundary');
    const audio = form.files.audio;
    if (!audio || audio.data.length === 0) return ctx.json(400, { statusCode: 400, message: 'No audio', error: 'Bad Request', code: 'EMPTY_AUDIO' });
    return ctx.reply(200, { text: `Transcribed ${audio.data.length} bytes`, clientRequestId: form.fields.clientRequestId || null,
      fileName: audio.filename, contentType: audio.contentType,
      sha256: crypto.createHash('sha256').update(audio.data).digest('hex') });
  });
}

module.exports = { register };
