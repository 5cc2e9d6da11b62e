'use strict';
// Request context: parsed query and body, and the reply helpers every route uses.

function envelope(statusCode, data, message) {
  const body = { statusCode, message: message ?? (statusCode < 400 ? 'Success' : 'Request failed') };
  if (data !== undefined) body.data = data;
  return body;
}

class Context {
  constructor(req, res, url, rawBody, state) {
    this.req = req;
    this.res = res;
    this.url = url;
    this.query = Object.fromEntries(url.searchParams.entries());
    this.rawBody = rawBody;
    this.state = state;
    this.params = {};
    this._body = undefined;
  }

  get body() {
    if (this._body === undefined) {
      const type = this.req.headers['content-type'] || '';
      if (this.rawBody.length && type.includes('json')) {
        try {
          this._body = JSON.parse(this.rawBody.toString('utf8'));
        } catch {
          this._body = null;
        }
      } else {
        this._body = null;
      }
    }
    return this._body;
  }

  header(name) {
    return this.req.headers[name.toLowerCase()];
  }

  bearer() {
    const h = this.header('authorization') || '';
    return h.startsWith('Bearer ') ? h.slice(7).trim() : null;
  }

  json(status, body, headers = {}) {
    if (this.res.headersSent) return;
    const text = JSON.stringify(body);
    this.res.writeHead(status, { 'content-type': 'application/json', ...headers });
    this.res.end(text);
  }

  // The backend's envelope: the HTTP status and the integer "statusCode" agree.
  reply(statusCode, data, message) {
    this.json(statusCode, envelope(statusCode, data, message));
  }

  text(status, text, headers = {}) {
    if (this.res.headersSent) return;
    this.res.writeHead(status, { 'content-type': 'text/plain', ...headers });
    this.res.end(text);
  }
}

module.exports = { Context, envelope };
