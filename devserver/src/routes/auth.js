'use strict';
// Sign-in and session of the stand-in backend: e-mail one-time codes (printed on the console),
// rotating refresh tokens, Google and Apple sign-in with the tokens of the stand-in OAuth provider
// (routes/oauth.js), and "/users/me". Issued access tokens live in state.tokens so that the
// realtime gateway can check them too (userForToken).

const crypto = require('crypto');
const provider = require('./oauth');

const ACCESS_TTL_MS = 60 * 60 * 1000;
const REFRESH_TTL_MS = 30 * 24 * 60 * 60 * 1000;
const OTP_TTL_MS = 10 * 60 * 1000;
const OTP_RESEND_MS = 30 * 1000;
const OTP_MAX_ATTEMPTS = 5;
const EMAIL_RE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

function randomToken(bytes = 24) {
  return crypto.randomBytes(bytes).toString('base64url');
}

// Auth data: persisted so that a restart of the development server keeps everyone signed in.
function authState(state) {
  if (!state.auth) {
    const saved = state.load('auth', {});
    state.auth = {
      users: saved.users || {},               // id -> user
      refreshTokens: saved.refreshTokens || {}, // token -> { userId, expiresAt }
      otps: {},                                // otpSessionId -> { email, code, expiresAt, attempts }
      lastOtpByEmail: {},
      rejectRefresh: 0,
      googleWithoutUser: 0, // the next Google sign-ins that answer without "user"
      nextUserId: saved.nextUserId || 1,
    };
    state.tokens = new Map(Object.entries(saved.tokens || {})); // access token -> { userId, expiresAt, expired }
  }
  return state.auth;
}

function persist(state) {
  const a = authState(state);
  state.save('auth', {
    users: a.users, refreshTokens: a.refreshTokens, nextUserId: a.nextUserId,
    tokens: Object.fromEntries(state.tokens),
  });
}

// The user an access token belongs to, or null when it is unknown, expired or revoked.
function userForToken(state, token) {
  const a = authState(state);
  if (!token) return null;
  const entry = state.tokens.get(token);
  if (!entry || entry.expired || entry.expiresAt < Date.now()) return null;
  return a.users[entry.userId] || null;
}

function issueTokens(state, userId) {
  const a = authState(state);
  const now = Date.now();
  const accessToken = randomToken();
  const refreshToken = randomToken(32);
  state.tokens.set(accessToken, { userId, expiresAt: now + ACCESS_TTL_MS, expired: false });
  a.refreshTokens[refreshToken] = { userId, expiresAt: now + REFRESH_TTL_MS };
  persist(state);
  return {
    accessToken,
    refreshToken,
    accessTokenExpiresAt: new Date(now + ACCESS_TTL_MS).toISOString(),
    refreshTokenExpiresAt: new Date(now + REFRESH_TTL_MS).toISOString(),
  };
}

function findOrCreateUser(state, email, fields) {
  const a = authState(state);
  const existing = Object.values(a.users).find((u) => u.email === email);
  if (existing) return { user: existing, isNewUser: false };
  const id = `user-${a.nextUserId++}`;
  const user = {
    id, email, name: fields.name || null, picture: null, timezone: null,
    // OSVARA_DEVSERVER_NEW_USERS_ONBOARDED=1 signs new users up with onboarding already completed.
    onboardingCompleted: process.env.OSVARA_DEVSERVER_NEW_USERS_ONBOARDED === '1', onboardingMemorySeedEnabled: true,
    authProvider: fields.authProvider || 'email', createdAt: new Date().toISOString(),
  };
  if (fields.googleId) user.googleId = fields.googleId;
  a.users[id] = user;
  persist(state);
  return { user, isNewUser: true };
}

// The sign-in reply: the user and the tokens under "data", "isNewUser" at the top level. With
// withoutUser the reply leaves "user" out (the tokens are issued all the same).
function signedIn(ctx, state, user, isNewUser, withoutUser = false) {
  const data = withoutUser ? issueTokens(state, user.id) : { user, ...issueTokens(state, user.id) };
  ctx.json(200, { statusCode: 200, message: 'Signed in', isNewUser, data });
}

function register(router, state) {
  authState(state);

  router.post('/auth/email/request', (ctx) => {
    const a = authState(state);
    const email = String((ctx.body || {}).email || '').trim().toLowerCase();
    if (!EMAIL_RE.test(email)) {
      ctx.reply(400, undefined, 'Enter a valid email address.');
      return;
    }
    const now = Date.now();
    const otpSessionId = randomToken(12);
    const code = String(crypto.randomInt(0, 1000000)).padStart(6, '0');
    a.otps[otpSessionId] = { email, code, expiresAt: now + OTP_TTL_MS, attempts: 0 };
    a.lastOtpByEmail[email] = { otpSessionId, code };
    // The development run reads the code here, in place of a mailbox.
    console.log(`[auth] sign-in code for ${email}: ${code}`);
    ctx.reply(200, {
      otpSessionId,
      expiresAt: new Date(now + OTP_TTL_MS).toISOString(),
      resendAvailableAt: new Date(now + OTP_RESEND_MS).toISOString(),
    }, 'Code sent');
  });

  router.post('/auth/email/verify', (ctx) => {
    const a = authState(state);
    const body = ctx.body || {};
    const email = String(body.email || '').trim().toLowerCase();
    const session = a.otps[String(body.otpSessionId || '')];
    if (!session || session.email !== email || session.expiresAt < Date.now()) {
      ctx.reply(400, undefined, 'This code has expired. Request a new one.');
      return;
    }
    if (String(body.code || '') !== session.code) {
      session.attempts += 1;
      if (session.attempts >= OTP_MAX_ATTEMPTS) delete a.otps[String(body.otpSessionId)];
      ctx.reply(400, undefined, 'That code is not correct. Check it and try again.');
      return;
    }
    delete a.otps[String(body.otpSessionId)];
    const { user, isNewUser } = findOrCreateUser(state, email, { authProvider: 'email' });
    signedIn(ctx, state, user, isNewUser);
  });

  router.post('/auth/refresh', (ctx) => {
    const a = authState(state);
    const sent = String((ctx.body || {}).refreshToken || '').trim();
    if (a.rejectRefresh > 0) {
      a.rejectRefresh -= 1;
      ctx.reply(401, undefined, 'Refresh token rejected');
      return;
    }
    const entry = a.refreshTokens[sent];
    if (!entry || entry.expiresAt < Date.now() || !a.users[entry.userId]) {
      ctx.reply(401, undefined, 'Invalid refresh token');
      return;
    }
    delete a.refreshTokens[sent]; // rotation: a refresh token works once
    ctx.reply(200, issueTokens(state, entry.userId), 'Tokens refreshed');
  });

  for (const name of ['google', 'apple']) {
    router.post(`/auth/${name}`, (ctx) => {
      const body = ctx.body || {};
      const claims = provider.claimsForIdToken(state, name, String(body.idToken || ''));
      if (!claims) {
        ctx.reply(401, undefined, `Invalid ${name === 'google' ? 'Google' : 'Apple'} identity token`);
        return;
      }
      const fullName = [body.firstName, body.lastName].filter(Boolean).join(' ') || claims.name || null;
      const { user, isNewUser } = findOrCreateUser(state, claims.email, {
        name: fullName, authProvider: name, googleId: name === 'google' ? claims.sub : undefined,
      });
      const a = authState(state);
      const withoutUser = name === 'google' && a.googleWithoutUser > 0;
      if (withoutUser) a.googleWithoutUser -= 1;
      signedIn(ctx, state, user, isNewUser, withoutUser);
    });
  }

  router.get('/users/me', (ctx) => {
    const user = userForToken(state, ctx.bearer());
    if (!user) {
      ctx.reply(401, undefined, 'Unauthorized');
      return;
    }
    ctx.reply(200, user);
  });

  // Test switches.
  router.post('/__control/auth/expire-access', (ctx) => {
    for (const entry of state.tokens.values()) entry.expired = true;
    persist(state);
    ctx.json(200, { ok: true });
  });
  router.post('/__control/auth/reject-refresh', (ctx) => {
    authState(state).rejectRefresh = Number((ctx.body || {}).times ?? 1);
    ctx.json(200, { ok: true });
  });
  // {"times": n}: the next n Google sign-ins answer without "user" (0 ends it).
  router.post('/__control/auth/google-without-user', (ctx) => {
    authState(state).googleWithoutUser = Number((ctx.body || {}).times ?? 1);
    ctx.json(200, { ok: true });
  });
  router.get('/__control/auth/otp', (ctx) => {
    const last = authState(state).lastOtpByEmail[String(ctx.query.email || '').toLowerCase()];
    ctx.json(last ? 200 : 404, last || { error: 'no code' });
  });
  router.post('/__control/auth/session', (ctx) => {
    // Signs a user in without a code: {"email": "..."} -> the tokens and the user.
    const email = String((ctx.body || {}).email || 'test@example.com').toLowerCase();
    const { user } = findOrCreateUser(state, email, { authProvider: 'email' });
    ctx.json(200, { user, ...issueTokens(state, user.id) });
  });
  router.post('/__control/auth/patch-user', (ctx) => {
    const { email, ...fields } = ctx.body || {};
    const user = Object.values(authState(state).users).find((u) => u.email === email);
    if (!user) {
      ctx.json(404, { error: 'no user' });
      return;
    }
    Object.assign(user, fields);
    persist(state);
    ctx.json(200, { user });
  });
}

module.exports = { register, userForToken, authState, persistAuth: persist };
