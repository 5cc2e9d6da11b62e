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

// A Unicode property for a pattern without the "u" flag, which reads UTF-16 units: the class ranges
// of its code points in the Basic Multilingual Plane ("\u0041-\u005A...") and, for the others, one
// alternative per high surrogate ("\uD835[\uDC00-\uDC54...]"); computed with Node's engine.
const propertyCache = new Map();
function propertySets(name) {
    if (propertyCache.has(name))
        return propertyCache.get(name);
    const re = new RegExp('^\\p{' + name + '}$', 'u');
    const hex = (unit) => '\\u' + unit.toString(16).toUpperCase().padStart(4, '0');
    const range = (a, b) => (a === b ? hex(a) : hex(a) + '-' + hex(b));
    const bmp = [];
    const astral = new Map(); // high surrogate -> [[low, low]...]
    let start = -1;
    for (let cp = 0; cp <= 0x110000; ++cp) {
        const inside = cp < 0x110000 && !(cp >= 0xD800 && cp <= 0xDFFF) && re.test(String.fromCodePoint(cp));
        const split = cp === 0x10000 || (cp > 0x10000 && (cp & 0x3FF) === 0); // a new high surrogate
        if (start >= 0 && (!inside || split)) {
            if (start < 0x10000) {
                bmp.push(range(start, cp - 1));
            } else {
                const high = 0xD800 + ((start - 0x10000) >> 10);
                const low = (c) => 0xDC00 + ((c - 0x10000) & 0x3FF);
                if (!astral.has(high))
                    astral.set(high, []);
                astral.get(high).push(range(low(start), low(cp - 1)));
            }
            start = -1;
        }
        if (inside && start < 0)
            start = cp;
    }
    const sets = { bmp: bmp.join(''), astral: [...astral].map(([high, lows]) => hex(high) + '[' + lows.join('') + ']') };
    propertyCache.set(name, sets);
    return sets;
}

// The end of the class that starts at pattern[i] ("["): the index of its "]".
function classEnd(pattern, i) {
    for (let j = i + 1; j < pattern.length; ++j) {
        if (pattern[j] === '\\')
            ++j;
        else if (pattern[j] === ']')
            return j;
    }
    throw new Error('unterminated class: ' + pattern);
}

// A regular expression in the form the engine reads right. Its "u" flag matches nothing, so it is
// dropped and "\p{...}" becomes the property's code points spelled in UTF-16 units (a class that holds
// one becomes a group of the class and the surrogate pairs); "\/" becomes "/" (its literals keep the
// backslash in their source).
function rewritePattern(pattern, flags) {
    const unicode = flags.includes('u');
    const property = /\\([pP])\{([^}]*)\}/g;
    let out = '';
    for (let i = 0; i < pattern.length; ++i) {
        const ch = pattern[i];
        if (ch === '\\') {
            const next = pattern[i + 1];
            if (next === '/') {
                out += '/';
            } else if (unicode && (next === 'p' || next === 'P') && pattern[i + 2] === '{') {
                if (next === 'P')
                    throw new Error('\\P{} is not rewritten: ' + pattern);
                const end = pattern.indexOf('}', i + 3);
                const sets = propertySets(pattern.slice(i + 3, end));
                out += '(?:[' + sets.bmp + ']' + sets.astral.map((a) => '|' + a).join('') + ')';
                i = end;
                continue;
            } else {
                out += ch + (next === undefined ? '' : next);
            }
            ++i;
            continue;
        }
        if (ch === '[') {
            const end = classEnd(pattern, i);
            let body = pattern.slice(i + 1, end).replace(/\\\//g, '/');
            const astral = [];
            if (unicode && property.test(body)) {
                if (body.startsWith('^') || body.includes('\\P{'))
                    throw new Error('a negated property class is not rewritten: ' + pattern);
                body = body.replace(property, (_, kind, name) => {
                    const sets = propertySets(name);
                    astral.push(...sets.astral);
                    return sets.bmp;
                });
            }
            property.lastIndex = 0;
            out += astral.length ? '(?:[' + body + ']' + astral.map((a) => '|' + a).join('') + ')' : '[' + body + ']';
            i = end;
            continue;
        }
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
    ], [
        // A streaming block is highlighted a few lines at a time: each call resumes in the mode where
        // the previous one ended (the library keeps that continuation internally only).
        "  function highlight(codeOrLanguageName, optionsOrCode, ignoreIllegals) {",
        "  hljs.osvaraResume = function(languageName, code, top) { return _highlight(languageName, code, true, top); };\n" +
        "  function highlight(codeOrLanguageName, optionsOrCode, ignoreIllegals) {",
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
    // The modes where resumed calls ended, by number, for the calls that go on from them.
    var osvaraModes = {};
    var osvaraNextMode = 1;
    // Highlights code that follows the code a call with mode number "from" ended (0: from the start).
    // Gives [html, number of the mode it ended in, or 0 when "keep" is false], or null for a language
    // it does not know.
    function osvaraHighlightResume(code, language, from, keep) {
        if (!hljs.getLanguage(language))
            return null;
        var top;
        if (from) {
            top = osvaraModes[from];
            if (!top)
                throw new Error('no such mode: ' + from);
        }
        var result = hljs.osvaraResume(language, code, top);
        if (result.errorRaised)
            throw result.errorRaised;
        var id = 0;
        if (keep && result._top) {
            id = osvaraNextMode++;
            osvaraModes[id] = result._top;
        }
        return [result.value, id];
    }
    function osvaraForgetModes(ids) {
        for (var i = 0; i < ids.length; ++i)
            delete osvaraModes[ids[i]];
    }
    `;
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, out);
}

module.exports = { LANGUAGES, rewritePattern };
if (require.main === module)
    main(process.argv[2]);
