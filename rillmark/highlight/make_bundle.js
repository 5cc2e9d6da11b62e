#!/usr/bin/env node
// Builds one script that Qt's JavaScript engine (Qt 6.4) can evaluate: highlight.js's core and the
// claimed languages wrapped as CommonJS modules, with the regular expressions that engine gets wrong
// rewritten into equivalent forms. It defines osvaraHighlight(code, language): highlight.js's HTML, or
// null for a language it does not know (no guessing).
// Usage: node make_bundle.js <bundle.js> (required as a module, it gives the language list)
'use strict';
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');

const LANGUAGES = ['python', 'javascript', 'typescript', 'c', 'cpp', 'java', 'kotlin', 'swift', 'go', 'rust',
    'bash', 'shell', 'json', 'yaml', 'xml', 'css', 'sql'];

const lib = path.join(__dirname, 'node_modules', 'highlight.js', 'lib');

// The code points of a Unicode property in the Basic Multilingual Plane as class ranges
// ("\\u0041-\\u005A..."), computed with Node's engine. Without the "u" flag a pattern reads UTF-16
// units, so letters beyond that plane are not in them.
const propertyCache = new Map();
function propertyRanges(name) {
    if (propertyCache.has(name))
        return propertyCache.get(name);
    const re = new RegExp('^\\p{' + name + '}$', 'u');
    const hex = (cp) => '\\u' + cp.toString(16).toUpperCase().padStart(4, '0');
    let out = '';
    let start = -1;
    for (let cp = 0; cp <= 0x10000; ++cp) {
        const inside = cp < 0x10000 && !(cp >= 0xD800 && cp <= 0xDFFF) && re.test(String.fromCodePoint(cp));
        if (inside && start < 0)
            start = cp;
        if (!inside && start >= 0) {
            out += start === cp - 1 ? hex(start) : hex(start) + '-' + hex(cp - 1);
            start = -1;
        }
    }
    propertyCache.set(name, out);
    return out;
}

// A regular expression in the form the engine reads right. Its "u" flag matches nothing, so it is
// dropped and "\p{...}" becomes the property's explicit ranges; "\/" becomes "/" (its literals keep
// the backslash in their source).
function rewritePattern(pattern, flags) {
    let out = '';
    let inClass = false;
    for (let i = 0; i < pattern.length; ++i) {
        const ch = pattern[i];
        if (ch === '\\') {
            const next = pattern[i + 1];
            if (next === '/') {
                out += '/';
                ++i;
                continue;
            }
            if ((next === 'p' || next === 'P') && pattern[i + 2] === '{' && flags.includes('u')) {
                const end = pattern.indexOf('}', i + 3);
                const ranges = propertyRanges(pattern.slice(i + 3, end));
                if (next === 'P' && inClass)
                    throw new Error('\\P{} inside a class is not rewritten: ' + pattern);
                out += inClass ? ranges : (next === 'P' ? '[^' : '[') + ranges + ']';
                i = end;
                continue;
            }
            out += ch + (next === undefined ? '' : next);
            ++i;
            continue;
        }
        if (ch === '[')
            inClass = true;
        else if (ch === ']')
            inClass = false;
        out += ch;
    }
    return out;
}

function rewriteSource(source, file) {
    const edits = [];
    const ast = acorn.parse(source, { ecmaVersion: 'latest', sourceType: 'script', allowReturnOutsideFunction: true });
    (function walk(node) {
        if (!node || typeof node.type !== 'string')
            return;
        if (node.type === 'Literal' && node.regex) {
            const { pattern, flags } = node.regex;
            const rewritten = rewritePattern(pattern, flags);
            const newFlags = flags.replace('u', '');
            if (rewritten !== pattern || newFlags !== flags)
                edits.push({ start: node.start, end: node.end,
                    text: 'new RegExp(' + JSON.stringify(rewritten) + ', ' + JSON.stringify(newFlags) + ')' });
            return;
        }
        if (node.type === 'ObjectExpression') {
            // "{ __proto__: null, ... }": the engine makes "__proto__" an own, enumerable property.
            const i = node.properties.findIndex((p) => p.type === 'Property' && !p.computed && !p.shorthand &&
                (p.key.name === '__proto__' || p.key.value === '__proto__') && p.value.type === 'Literal' && p.value.value === null);
            if (i >= 0) {
                const prop = node.properties[i];
                const next = node.properties[i + 1];
                edits.push({ start: node.start, end: node.start, text: 'Object.assign(Object.create(null), ' });
                edits.push({ start: prop.start, end: next ? next.start : prop.end, text: '' });
                edits.push({ start: node.end, end: node.end, text: ')' });
            }
        }
        if ((node.type === 'FunctionDeclaration' || node.type === 'FunctionExpression' ||
             node.type === 'ArrowFunctionExpression') && node.body.type === 'BlockStatement') {
            // Variables of a function declared below inner functions that use them: the engine's
            // compiler warns on every such use, so they are declared at the top and assigned in place.
            const hoisted = [];
            let afterFunction = false;
            for (const statement of node.body.body) {
                if (statement.type === 'FunctionDeclaration')
                    afterFunction = true;
                if (!afterFunction || statement.type !== 'VariableDeclaration' ||
                    !statement.declarations.every((d) => d.id.type === 'Identifier'))
                    continue;
                hoisted.push(...statement.declarations.map((d) => d.id.name));
                edits.push({ start: statement.start, end: statement.declarations[0].start, text: '' });
            }
            if (hoisted.length)
                edits.push({ start: node.body.start + 1, end: node.body.start + 1, text: ' var ' + hoisted.join(', ') + ';' });
        }
        for (const key of Object.keys(node)) {
            const value = node[key];
            if (Array.isArray(value))
                value.forEach(walk);
            else if (value && typeof value.type === 'string')
                walk(value);
        }
    })(ast);
    edits.sort((a, b) => b.start - a.start || b.end - a.end);
    let out = source;
    for (const e of edits)
        out = out.slice(0, e.start) + e.text + out.slice(e.end);
    return out;
}

// Exact text replacements in a library file; a replacement that no longer applies stops the build.
const PATCHES = {
    'core.js': [[
        // The engine's "u" flag matches nothing; the patterns were rewritten without it.
        "+ (language.unicodeRegex ? 'u' : '')",
        "",
    ]],
};

function patch(source, file) {
    for (const [from, to] of PATCHES[path.basename(file)] || []) {
        if (!source.includes(from))
            throw new Error(file + ': patch no longer applies: ' + from);
        source = source.replace(from, to);
    }
    return source;
}

function wrapModule(file) {
    const source = rewriteSource(patch(fs.readFileSync(file, 'utf8'), file), file);
    return '(function () { var module = { exports: {} }; (function (module, exports) {\n' + source +
        '\n})(module, module.exports); return module.exports; })()';
}

function main(target) {
    let out = '// Generated from highlight.js ' + require('highlight.js/package.json').version +
        ' by make_bundle.js; do not edit.\n';
    // Nothing is printed from the engine.
    out += 'var console = { log: function () {}, info: function () {}, warn: function () {}, error: function () {} };\n';
    // After shift() or unshift() the engine's sort() leaves the array's first elements out; moving the
    // elements one by one keeps its storage plain.
    out += `Object.defineProperty(Array.prototype, 'unshift', { writable: true, configurable: true,
        value: function () {
            var n = arguments.length;
            for (var i = this.length - 1; i >= 0; --i)
                this[i + n] = this[i];
            for (var j = 0; j < n; ++j)
                this[j] = arguments[j];
            return this.length;
        } });
    Object.defineProperty(Array.prototype, 'shift', { writable: true, configurable: true,
        value: function () {
            if (this.length === 0)
                return undefined;
            var first = this[0];
            for (var i = 1; i < this.length; ++i)
                this[i - 1] = this[i];
            this.length = this.length - 1;
            return first;
        } });
    `;
    out += 'var hljs = ' + wrapModule(path.join(lib, 'core.js')) + ';\n';
    for (const name of LANGUAGES)
        out += 'hljs.registerLanguage(' + JSON.stringify(name) + ', ' + wrapModule(path.join(lib, 'languages', name + '.js')) + ');\n';
    out += `function osvaraHighlight(code, language) {
        if (!hljs.getLanguage(language))
            return null;
        var result = hljs.highlight(code, { language: language, ignoreIllegals: true });
        if (result.errorRaised)
            throw result.errorRaised;
        return result.value;
    }
    `;
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, out);
}

module.exports = { LANGUAGES };
if (require.main === module)
    main(process.argv[2]);
