'use strict';
// A stand-in OAuth 2.0 provider for Google (authorization code + PKCE, loopback redirect) and
// Apple (code and id_token posted to the redirect address), so the desktop sign-in flow runs on
// loopback; the scopes asked for (a Google Workspace authorisation's too) are granted as asked,
// in tests and in the development run. Consent is given at once; a test can script a
// refusal with POST /__control/oauth/deny.

const crypto = require('crypto');

const CODE_TTL_MS = 5 * 60 * 1000;

function oauthState(state) {
  if (!state.oauth) state.oauth = { codes: {}, idTokens: {}, deny: 0, email: null };
  return state.oauth;
}

function base64url(buf) {
  return Buffer.from(buf).toString('base64url');
}

// An identity token in JWT form; the backend side only trusts tokens this provider issued.
function makeIdToken(state, providerName, claims) {
  const header = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }));
  const payload = base64url(JSON.stringify({ iss: `devserver-${providerName}`, iat: Math.floor(Date.now() / 1000), ...claims }));
  const signature = base64url(crypto.randomBytes(16));
  const token = `${header}.${payload}.${signature}`;
  oauthState(state).idTokens[token] = { provider: providerName, claims };
  return token;
}

function claimsForIdToken(state, providerName, token) {
  const entry = oauthState(state).idTokens[token];
  return entry && entry.provider === providerName ? entry.claims : null;
}

function isLoopback(redirectUri) {
  try {
    const url = new URL(redirectUri);
    return url.protocol === 'http:' && (url.hostname === '127.0.0.1' || url.hostname === 'localhost' || url.hostname === '[::1]');
  } catch {
    return false;
  }
}

function redirect(ctx, target) {
  ctx.res.writeHead(302, { location: target });
  ctx.res.end();
}

function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c]));
}

function register(router, state) {
  router.get('/oauth/google/authorize', (ctx) => {
    const o = oauthState(state);
    const q = ctx.query;
    if (!q.client_id || q.response_type !== 'code' || !isLoopback(q.redirect_uri || '')
        || !q.code_challenge || q.code_challenge_method !== 'S256') {
      ctx.text(400, 'invalid_request');
      return;
    }
    const target = new URL(q.redirect_uri);
    if (o.deny > 0) {
      o.deny -= 1;
      target.searchParams.set('error', 'access_denied');
    } else {
      const code = base64url(crypto.randomBytes(18));
      o.codes[code] = {
        clientId: q.client_id, redirectUri: q.redirect_uri, challenge: q.code_challenge,
        email: (q.login_hint || o.email || 'google.user@example.com').toLowerCase(), expiresAt: Date.now() + CODE_TTL_MS,
        scope: String(q.scope || 'openid email profile'),
      };
      target.searchParams.set('code', code);
      // Kept past the exchange: the store's finalize reads which scopes its server code was granted.
      if (!o.grants) o.grants = {};
      o.grants[code] = o.codes[code].scope;
    }
    if (q.state) target.searchParams.set('state', q.state);
    redirect(ctx, target.toString());
  });

  router.post('/oauth/google/token', (ctx) => {
    const o = oauthState(state);
    const form = new URLSearchParams(ctx.rawBody.toString('utf8'));
    const entry = o.codes[form.get('code') || ''];
    delete o.codes[form.get('code') || ''];
    const verifier = form.get('code_verifier') || '';
    const challenge = base64url(crypto.createHash('sha256').update(verifier).digest());
    if (form.get('grant_type') !== 'authorization_code' || !entry || entry.expiresAt < Date.now()
        || entry.clientId !== form.get('client_id') || entry.redirectUri !== form.get('redirect_uri')
        || entry.challenge !== challenge) {
      ctx.json(400, { error: 'invalid_grant' });
      return;
    }
    const local = entry.email.split('@')[0];
    const claims = { sub: `google-${local}`, aud: entry.clientId, email: entry.email, email_verified: true,
      name: `Google ${local}`, given_name: 'Google', family_name: local };
    ctx.json(200, {
      access_token: base64url(crypto.randomBytes(18)), token_type: 'Bearer', expires_in: 3599,
      scope: entry.scope, id_token: makeIdToken(state, 'google', claims),
    });
  });

  // Apple answers with a page that posts code and id_token to the redirect address.
  router.get('/oauth/apple/authorize', (ctx) => {
    const o = oauthState(state);
    const q = ctx.query;
    if (!q.client_id || !isLoopback(q.redirect_uri || '')) {
      ctx.text(400, 'invalid_request');
      return;
    }
    const fields = { state: q.state || '' };
    if (o.deny > 0) {
      o.deny -= 1;
      fields.error = 'user_cancelled_authorize';
    } else {
      const email = (o.email || 'apple.user@example.com').toLowerCase();
      fields.code = base64url(crypto.randomBytes(18));
      fields.id_token = makeIdToken(state, 'apple', { sub: `apple-${email}`, aud: q.client_id, email, nonce: q.nonce });
      fields.user = JSON.stringify({ email, name: { firstName: 'Apple', lastName: 'User' } });
    }
    const inputs = Object.entries(fields)
      .map(([k, v]) => `<input type="hidden" name="${escapeHtml(k)}" value="${escapeHtml(v)}">`).join('');
    ctx.res.writeHead(200, { 'content-type': 'text/html' });
    ctx.res.end(`<!doctype html><form method="post" action="${escapeHtml(q.redirect_uri)}">${inputs}</form>`
      + '<script>document.forms[0].submit()</script>');
  });

  router.post('/__control/oauth/deny', (ctx) => {
    oauthState(state).deny = Number((ctx.body || {}).times ?? 1);
    ctx.json(200, { ok: true });
  });
  router.post('/__control/oauth/account', (ctx) => {
    oauthState(state).email = (ctx.body || {}).email || null;
    ctx.json(200, { ok: true });
  });
}

module.exports = { register, claimsForIdToken };
