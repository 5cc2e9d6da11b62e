'use strict';
// The realtime gateway: the reference socket.io server on the HTTP server's port, path "/socket.io",
// WebSocket only. Connections must carry a valid access token issued by the auth routes.
// Requests arrive as "gateway:req" {type, id, method, params} and are answered by acknowledgement
// {ok, payload} or {ok: false, error: {message, code}}. Route modules add methods with
// io.gateway.method(name, handler); a handler gets (params, {socket, state}) and returns the payload
// (or a promise of it); a thrown error with .code becomes an error reply.

const { Server } = require('socket.io');
const { userForToken } = require('./routes/auth');

function createGateway(server, state) {
  const io = new Server(server, {
    path: '/socket.io',
    transports: ['websocket'],
    serveClient: false,
    pingInterval: Number(process.env.OSVARA_GATEWAY_PING_INTERVAL || 25000),
    pingTimeout: Number(process.env.OSVARA_GATEWAY_PING_TIMEOUT || 20000),
    connectTimeout: 10000,
  });

  const methods = new Map();
  const control = {
    rejections: [],      // scripted CONNECT_ERRORs for the next connections
    connectDelays: [],   // milliseconds the next connections wait before they are admitted
    withheld: [],        // {method, times}: requests that get no acknowledgement
    replies: [],         // {method, times, ack}: scripted acknowledgement values
    received: [],        // every "gateway:req" body, in order
    connections: [],     // the handshake auth of every accepted connection, in order
    frozen: new Set(),   // sockets whose TCP link is held (no pings, no answers)
  };

  function take(list, method) {
    const i = list.findIndex((r) => !r.method || r.method === method);
    if (i < 0) return null;
    const rule = list[i];
    rule.times = (rule.times ?? 1) - 1;
    if (rule.times <= 0) list.splice(i, 1);
    return rule;
  }

  io.use((socket, next) => {
    const delay = control.connectDelays.shift();
    if (delay) {
      setTimeout(() => admit(socket, next), delay);
      return;
    }
    admit(socket, next);
  });

  function admit(socket, next) {
    const rejection = control.rejections.shift();
    if (rejection) {
      const err = new Error(rejection.message || 'Connection refused');
      if (rejection.data !== undefined) err.data = rejection.data;
      next(err);
      return;
    }
    const auth = socket.handshake.auth || {};
    const token = typeof auth.token === 'string' ? auth.token : '';
    const user = userForToken(state, token);
    if (!user) {
      const err = new Error('Unauthorized');
      err.data = { code: 'unauthorized' };
      next(err);
      return;
    }
    socket.data.user = user;
    next();
  }

  io.on('connection', (socket) => {
    const record = { id: socket.id, auth: socket.handshake.auth, authText: JSON.stringify(socket.handshake.auth), pongs: 0 };
    control.connections.push(record);
    // Heartbeats the client answered, so tests can wait for them instead of sleeping.
    socket.conn.on('packet', (packet) => { if (packet.type === 'pong') record.pongs += 1; });
    if (control.connections.length > 200) control.connections.shift();
    socket.on('gateway:req', async (body, ack) => {
      control.received.push({ body, text: JSON.stringify(body) });
      if (control.received.length > 20000) control.received.shift();
      if (typeof ack !== 'function') return; // the connect announcement asks for none
      const method = body && typeof body.method === 'string' ? body.method : '';
      if (take(control.withheld, method)) return;
      const scripted = take(control.replies, method);
      if (scripted) {
        ack(scripted.ack);
        return;
      }
      const handler = methods.get(method);
      if (!handler) {
        ack({ ok: false, error: { message: `Unknown method ${method}`, code: 'method_not_found' } });
        return;
      }
      try {
        const payload = await handler(body.params || {}, { socket, state });
        ack({ ok: true, payload });
      } catch (err) {
        ack({ ok: false, error: { message: err.message || 'Request failed', code: err.code ?? 'internal' } });
      }
    });
    socket.on('disconnect', () => control.frozen.delete(socket));
  });


  function sockets() {
    return [...io.of('/').sockets.values()];
  }

  return {
    io,
    control,
    sockets,
    method(name, handler) { methods.set(name, handler); },
    emit(event, data) { io.emit(event, data); },
  };
}

// Methods every gateway has; later areas add their own.
function registerBaseMethods(gateway) {
  gateway.method('echo', (params) => params);
}

function registerControl(router, gateway) {
  const { control } = gateway;
  // {"message": "...", "data": {...}, "times": 1}: the next connections are refused with CONNECT_ERROR.
  router.post('/__control/gateway/reject-next', (ctx) => {
    const rule = ctx.body || {};
    for (let i = 0; i < (rule.times ?? 1); i += 1) control.rejections.push(rule);
    ctx.json(200, { ok: true });
  });
  // {"ms": 300, "times": 1}: the next connections are answered that much later (a slow gateway).
  router.post('/__control/gateway/delay-next', (ctx) => {
    const rule = ctx.body || {};
    for (let i = 0; i < (rule.times ?? 1); i += 1) control.connectDelays.push(Number(rule.ms) || 0);
    ctx.json(200, { ok: true });
  });
  // Server-side disconnect of every client ("io server disconnect").
  router.post('/__control/gateway/disconnect', (ctx) => {
    const count = gateway.sockets().length;
    gateway.io.disconnectSockets(true);
    ctx.json(200, { ok: true, disconnected: count });
  });
  // {"method": "timeline.sync", "times": 1}: those requests get no acknowledgement.
  router.post('/__control/gateway/withhold', (ctx) => {
    control.withheld.push({ times: 1, ...(ctx.body || {}) });
    ctx.json(200, { ok: true });
  });
  // {"method": "...", "ack": <any value>, "times": 1}: the acknowledgement those requests get.
  router.post('/__control/gateway/reply', (ctx) => {
    control.replies.push({ times: 1, ...(ctx.body || {}) });
    ctx.json(200, { ok: true });
  });
  // The server stops answering on every open connection: no pings, no replies, nothing read.
  router.post('/__control/gateway/stop-answering', (ctx) => {
    let count = 0;
    for (const socket of gateway.sockets()) {
      const raw = socket.conn.transport && socket.conn.transport.socket && socket.conn.transport.socket._socket;
      if (!raw) continue;
      raw.cork();
      raw.pause();
      control.frozen.add(socket);
      count += 1;
    }
    ctx.json(200, { ok: true, frozen: count });
  });
  // {"event": "...", "count": 10000, "data": {...}}: that many events, each data plus "seq" 0..count-1.
  router.post('/__control/gateway/burst', (ctx) => {
    const { event = 'test:burst', count = 1, data = {} } = ctx.body || {};
    for (let seq = 0; seq < count; seq += 1) gateway.emit(event, { ...data, seq });
    ctx.json(200, { ok: true });
  });
  // {"event": "...", "data": <any>, "args": [...]}: one event (args: several arguments).
  router.post('/__control/gateway/emit', (ctx) => {
    const { event, data, args } = ctx.body || {};
    if (Array.isArray(args)) gateway.io.emit(event, ...args);
    else if (data === undefined) gateway.io.emit(event);
    else gateway.io.emit(event, data);
    ctx.json(200, { ok: true });
  });
  // {"frames": ["42[...", ...], "binary": ["<base64>", ...]}: raw WebSocket frames to every client.
  router.post('/__control/gateway/raw', (ctx) => {
    const { frames = [], binary = [] } = ctx.body || {};
    for (const socket of gateway.sockets()) {
      const ws = socket.conn.transport && socket.conn.transport.socket;
      if (!ws) continue;
      for (const frame of frames) ws.send(frame);
      for (const b of binary) ws.send(Buffer.from(b, 'base64'));
    }
    ctx.json(200, { ok: true });
  });
  // {"pingInterval": 300, "pingTimeout": 200}: heartbeat of the next connections.
  router.post('/__control/gateway/heartbeat', (ctx) => {
    const { pingInterval, pingTimeout } = ctx.body || {};
    if (pingInterval) gateway.io.engine.opts.pingInterval = pingInterval;
    if (pingTimeout) gateway.io.engine.opts.pingTimeout = pingTimeout;
    ctx.json(200, { ok: true });
  });
  router.get('/__control/gateway/state', (ctx) => {
    ctx.json(200, {
      connected: gateway.sockets().length,
      connections: control.connections,
      received: control.received,
    });
  });
  router.post('/__control/gateway/clear', (ctx) => {
    control.rejections.length = 0;
    control.connectDelays.length = 0;
    control.withheld.length = 0;
    control.replies.length = 0;
    control.received.length = 0;
    control.connections.length = 0;
    ctx.json(200, { ok: true });
  });
}

// A route module: attaches the gateway to the HTTP server and makes it io.gateway for the modules after it.
function register(router, state, io) {
  const gateway = createGateway(io.server, state);
  io.gateway = gateway;
  registerBaseMethods(gateway);
  registerControl(router, gateway);
}

module.exports = { register, createGateway };
