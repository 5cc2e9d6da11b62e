#!/usr/bin/env node
// highlight.js itself under Node, for the conformance test: the same calls the bundled engine makes.
// Usage: node highlight_reference.js <rillmark/highlight dir> <language> <file>... (one language per file)
// Prints a JSON array with the HTML of each file, or null for a language highlight.js does not know.
'use strict';
const fs = require('fs');
const path = require('path');

const [dir, ...rest] = process.argv.slice(2);
const highlightDir = path.resolve(dir);
const lib = path.join(highlightDir, 'node_modules', 'highlight.js', 'lib');
const hljs = require(path.join(lib, 'core.js'));
for (const name of require(path.join(highlightDir, 'make_bundle.js')).LANGUAGES)
    hljs.registerLanguage(name, require(path.join(lib, 'languages', name + '.js')));

const out = [];
for (let i = 0; i + 1 < rest.length; i += 2) {
    const language = rest[i];
    const code = fs.readFileSync(rest[i + 1], 'utf8');
    out.push(hljs.getLanguage(language) ? hljs.highlight(code, { language, ignoreIllegals: true }).value : null);
}
process.stdout.write(JSON.stringify(out));
