import { describe, expect, it } from 'vitest';
import { findChoices, matchRank, type Choice } from './choices';

const choice = (label: string, extra: Partial<Choice> = {}): Choice => ({
  id: label,
  kind: 'Page',
  label,
  lands: true,
  run: () => undefined,
  ...extra,
});

describe('matching a typed text', () => {
  it.each([
    ['Players', 'pl', 0],
    ['Players', 'PLAY', 0],
    ['Players', '  pl ', 0],
    ['Open chat', 'chat', 1],
    ['lobby-eu', 'eu', 1],
    ['Émile Durand', 'dur', 1],
    ['Dashboard', 'board', 2],
    ['Players', 'xyz', undefined],
    ['Open chat', 'chat open', undefined],
    ['Anything', '', 0],
  ] as const)('%j against %j ranks %s', (label, text, rank) => {
    expect(matchRank(label, text)).toBe(rank);
  });

  it('puts the best matches first and keeps the given order among equals', () => {
    const choices = ['Dashboard', 'Boards', 'Board games', 'Reports', 'Keyboard'].map((label) => choice(label));
    expect(findChoices(choices, 'board').map(({ label }) => label)).toEqual(['Boards', 'Board games', 'Dashboard', 'Keyboard']);
  });

  it('keeps a choice the backend found even when its label lacks the text, after the own matches', () => {
    const choices = [choice('Steve', { kind: 'Player', foundAs: 2 }), choice('Stats'), choice('Alex', { kind: 'Player', foundAs: 2 })];
    expect(findChoices(choices, 'st').map(({ label }) => label)).toEqual(['Steve', 'Stats', 'Alex']);
  });
});
