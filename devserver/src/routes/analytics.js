'use strict';
// Analytics ingestion: batches of event records, accepted only with a bearer token.

function register(router, state) {
  state.analytics = { batches: [] };
  const baseReset = state.reset.bind(state);
  state.reset = () => { baseReset(); state.analytics = { batches: [] }; };

  router.post('/analytics/events', (ctx) => {
    const token = ctx.bearer();
    if (!token) {
      ctx.reply(401, undefined, 'Unauthorized');
      return;
    }
    const body = ctx.body;
    if (!body || !Array.isArray(body.events)) {
      ctx.reply(400, undefined, 'events must be a list');
      return;
    }
    state.analytics.batches.push({ token, events: body.events });
    if (state.analytics.batches.length > 200) state.analytics.batches.shift();
    ctx.reply(202, { accepted: body.events.length });
  });

  router.get('/__control/analytics/events', (ctx) => {
    const events = state.analytics.batches.flatMap((b) => b.events);
    ctx.json(200, { batches: state.analytics.batches, events });
  });
}

module.exports = { register };
