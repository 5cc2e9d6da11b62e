'use strict';
// Sink of the error-reporting service: accepts event envelopes at the address derived from a DSN
// ("/api/:project/envelope/") and lets tests read back what arrived.

function parseEnvelope(raw) {
  const text = raw.toString('utf8');
  const lines = text.split('\n');
  const header = JSON.parse(lines[0] || '{}');
  const items = [];
  let i = 1;
  while (i < lines.length) {
    if (!lines[i]) { i += 1; continue; }
    const itemHeader = JSON.parse(lines[i]);
    const payloadText = lines[i + 1] || '';
    let payload;
    try { payload = JSON.parse(payloadText); } catch { payload = payloadText; }
    items.push({ header: itemHeader, payload });
    i += 2;
  }
  return { header, items };
}

function register(router, state) {
  state.errorReports = [];
  const baseReset = state.reset.bind(state);
  state.reset = () => { baseReset(); state.errorReports = []; };

  router.post('/api/:project/envelope', (ctx) => {
    let envelope;
    try {
      envelope = parseEnvelope(ctx.rawBody);
    } catch {
      ctx.json(400, { detail: 'invalid envelope' });
      return;
    }
    state.errorReports.push({
      project: ctx.params.project,
      contentType: ctx.header('content-type') || null,
      auth: ctx.header('x-sentry-auth') || null,
      authorization: ctx.header('authorization') || null,
      header: envelope.header,
      items: envelope.items,
    });
    if (state.errorReports.length > 200) state.errorReports.shift();
    ctx.json(200, { id: envelope.header.event_id || null });
  });

  router.get('/__control/error-reports', (ctx) => ctx.json(200, { reports: state.errorReports }));
  router.post('/__control/error-reports/reset', (ctx) => {
    state.errorReports = [];
    ctx.json(200, { ok: true });
  });
}

module.exports = { register };
