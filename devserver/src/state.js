'use strict';
// In-memory state of the stand-in backend; areas that must survive a restart persist under the data dir.

const fs = require('fs');
const path = require('path');

class State {
  constructor(dataDir) {
    this.dataDir = dataDir || null;
    this.reset();
  }

  reset() {
    this.failures = [];
    this.sendReplyHolds = [];
    this.requests = [];
    this.updatePolicy = null;
    this.uploadConstraints = null;
    this.accessGrants = null;
    if (this.auth) this.auth.googleWithoutUser = 0;
  }

  // Persisted JSON documents, one file per name, written atomically.
  load(name, fallback) {
    if (!this.dataDir) return fallback;
    try {
      return JSON.parse(fs.readFileSync(path.join(this.dataDir, `${name}.json`), 'utf8'));
    } catch {
      return fallback;
    }
  }

  save(name, value) {
    if (!this.dataDir) return;
    fs.mkdirSync(this.dataDir, { recursive: true });
    const file = path.join(this.dataDir, `${name}.json`);
    fs.writeFileSync(`${file}.tmp`, JSON.stringify(value));
    fs.renameSync(`${file}.tmp`, file);
  }

  // The first scripted failure that matches the request, consumed once per use.
  takeFailure(method, pathname) {
    const i = this.failures.findIndex((f) => (!f.method || f.method === method)
      && (!f.path || f.path === pathname || (f.path.endsWith('*') && pathname.startsWith(f.path.slice(0, -1)))));
    if (i < 0) return null;
    const rule = this.failures[i];
    rule.times -= 1;
    if (rule.times <= 0) this.failures.splice(i, 1);
    return rule;
  }
}

module.exports = { State };
