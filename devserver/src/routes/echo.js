'use strict';
// Replies shaped by the request, for tests of what the client accepts:
// GET /echo/redirect?to=<address>&status=302 answers a redirect to the address;
// GET /echo/bytes?n=<count>&chunked=1&declare=<length> answers that many bytes, without a declared
//   length when chunked, or declaring another length (and then breaking off) when asked;
// GET /echo/image?w=<width>&h=<height> answers a binary PPM picture of that size.
// Bodies are written as the client reads them, so a large one never sits whole in memory.

const MAX_BYTES = 1024 * 1024 * 1024;

function stream(ctx, headers, prefix, count, breakOff) {
  ctx.res.writeHead(200, headers);
  const piece = Buffer.alloc(1 << 20, 'a');
  let left = count;
  const pump = () => {
    while (left > 0) {
      const n = Math.min(left, piece.length);
      left -= n;
      if (!ctx.res.write(n === piece.length ? piece : piece.subarray(0, n))) {
        ctx.res.once('drain', pump);
        return;
      }
    }
    if (breakOff) ctx.res.end(() => ctx.req.socket.destroy());
    else ctx.res.end();
  };
  if (prefix.length > 0) ctx.res.write(prefix);
  pump();
}

function register(router) {
  router.get('/echo/redirect', (ctx) => {
    ctx.res.writeHead(Number(ctx.query.status) || 302, { location: String(ctx.query.to || '/') });
    ctx.res.end();
  });
  router.get('/echo/bytes', (ctx) => {
    const count = Math.max(0, Math.min(Number(ctx.query.n) || 0, MAX_BYTES));
    const headers = { 'content-type': 'application/octet-stream' };
    if (ctx.query.declare !== undefined) headers['content-length'] = Number(ctx.query.declare);
    else if (ctx.query.chunked !== '1') headers['content-length'] = count;
    stream(ctx, headers, Buffer.alloc(0), count, ctx.query.declare !== undefined);
  });
  router.get('/echo/image', (ctx) => {
    const w = Math.max(1, Math.min(Number(ctx.query.w) || 1, 16384));
    const h = Math.max(1, Math.min(Number(ctx.query.h) || 1, 16384));
    const header = Buffer.from(`P6\n${w} ${h}\n255\n`, 'latin1');
    const pixels = w * h * 3;
    stream(ctx, { 'content-type': 'image/x-portable-pixmap', 'content-length': header.length + pixels },
      header, pixels, false);
  });
}

module.exports = { register };
