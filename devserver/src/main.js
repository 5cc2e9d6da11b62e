'use strict';
// Entry: node src/main.js [--port N] [--port-file FILE] [--data DIR]

const fs = require('fs');
const { createServer } = require('./app');

function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

async function main() {
  const port = Number(arg('port', '0'));
  const portFile = arg('port-file', null);
  const { listen } = createServer({ dataDir: arg('data', null) });
  const actual = await listen(port);
  if (portFile) {
    fs.writeFileSync(`${portFile}.tmp`, String(actual));
    fs.renameSync(`${portFile}.tmp`, portFile);
  }
  console.log(`devserver listening on ${actual}`);
}

process.on('SIGTERM', () => process.exit(0));
process.on('SIGINT', () => process.exit(0));
main();
