// Cache policy of the texture masks: up to 8 masks per key (kind:size) and
// at most 60 keys, the key added first dropped when there are more.

export const MASKS_PER_KEY = 8;
export const MAX_KEYS = 60;

// A cache whose `get` makes masks with `make(kind, s)` until a key holds 8.
export class TexCache {
  constructor(make, rand = Math.random) {
    this.make = make;
    this.rand = rand;
    this.map = new Map();
  }

  // One mask for (kind, s): a new one while the key has fewer than 8, else a cached one.
  get(kind, s) {
    const key = `${kind}:${s}`;
    let list = this.map.get(key);
    if (!list) {
      list = [];
      this.map.set(key, list);
      if (this.map.size > MAX_KEYS) this.map.delete(this.map.keys().next().value);
    }
    if (list.length < MASKS_PER_KEY) {
      const m = this.make(kind, s);
      list.push(m);
      return m;
    }
    return list[Math.floor(this.rand() * list.length) % list.length];
  }

  // Whether a key is held.
  has(kind, s) {
    return this.map.has(`${kind}:${s}`);
  }
}
