'use strict';
import { readFile } from 'node:fs/promises';

const RETRIES = 3;
let counter = 0;

/**
 * Loads a JSON file and returns its parsed content.
 * @param {string} path
 */
export async function loadConfig(path, { fallback = {} } = {}) {
  try {
    const text = await readFile(path, 'utf8');
    return JSON.parse(text);
  } catch (err) {
    console.warn(`could not read ${path}: ${err.message}`);
    return fallback;
  }
}

class Cache extends Map {
  #hits = 0;

  constructor(limit = 100) {
    super();
    this.limit = limit;
  }

  get(key) {
    if (this.has(key)) this.#hits++;
    return super.get(key);
  }

  static from(entries) {
    const c = new Cache();
    for (const [k, v] of entries) c.set(k, v);
    return c;
  }
}

const double = (x) => x * 2;
const pattern = /^[a-z]+\d*$/gi;
const items = [1, 2, 3].map(double).filter((n) => n > 2 && n !== 0x10);

document.querySelector('#app')?.addEventListener('click', function (event) {
  counter += 1;
  event.preventDefault();
  return pattern.test(event.target.id) ? null : undefined;
});

setTimeout(() => console.log(items, counter, typeof Cache, NaN, Infinity), 1e3);
