import { describe, expect, it } from 'vitest';
import { sameJson } from './sameJson';

const row = { id: 'p-1', name: 'Ash', banned: false, email: undefined, tags: ['a', 'b'] };

describe('sameJson', () => {
  it.each<[string, unknown, unknown, boolean]>([
    ['equal texts', 'a', 'a', true],
    ['different numbers', 1, 2, false],
    ['a number and its text', 1, '1', false],
    ['null and an empty object', null, {}, false],
    ['null and undefined', null, undefined, false],
    ['equal nested answers, built apart', { players: [row], canCreate: true }, { players: [{ ...row, tags: ['a', 'b'] }], canCreate: true }, true],
    ['the same keys in another order', { a: 1, b: 2 }, { b: 2, a: 1 }, true],
    ['one field different deep down', { players: [row] }, { players: [{ ...row, tags: ['a', 'c'] }] }, false],
    ['a key holding undefined and a key missing', { a: undefined }, {}, false],
    ['keys holding undefined under other names', { a: undefined }, { b: undefined }, false],
    ['a list and an object with its indexes', ['x'], { 0: 'x' }, false],
    ['lists of different lengths', [1, 2], [1, 2, 3], false],
    ['two equal dates that are not the same object', new Date(0), new Date(0), false],
  ])('%s: %j', (_, a, b, same) => {
    expect([sameJson(a, b), sameJson(b, a)]).toEqual([same, same]);
  });

  it('takes an object for itself, whatever it is', () => {
    const date = new Date(0);
    expect(sameJson(date, date)).toBe(true);
  });
});
