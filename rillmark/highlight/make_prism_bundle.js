#!/usr/bin/env node
// Builds Prism with the same languages as one script for Qt's JavaScript engine, for the benchmark
// that compares it with highlight.js (the view does not use it). Defines prismHighlight(code, language).
// Usage: node make_prism_bundle.js <bundle.js>
'use strict';
const fs = require('fs');
const path = require('path');

// In dependency order.
const COMPONENTS = ['core', 'markup', 'css', 'clike', 'javascript', 'c', 'cpp', 'python', 'typescript', 'java',
    'kotlin', 'swift', 'go', 'rust', 'bash', 'json', 'yaml', 'sql'];

const dir = path.join(__dirname, 'node_modules', 'prismjs', 'components');
let out = '// Generated from Prism ' + require('prismjs/package.json').version + ' by make_prism_bundle.js; do not edit.\n';
out += 'var window = {}; var self = window;\n';
for (const name of COMPONENTS)
    out += fs.readFileSync(path.join(dir, 'prism-' + name + '.js'), 'utf8') + '\n';
out += `function prismHighlight(code, language) {
    var grammar = Prism.languages[language];
    return grammar ? Prism.highlight(code, grammar, language) : null;
}
`;
fs.mkdirSync(path.dirname(process.argv[2]), { recursive: true });
fs.writeFileSync(process.argv[2], out);
