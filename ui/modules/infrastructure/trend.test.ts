import { describe, expect, it } from 'vitest';
import { CPU, HEAP, PLAYERS, RAM } from './formats';
import { HOST_RAM } from './host/hostFormats';
import { sparkPath } from './Sparkline';
import { trendLimit, trendSummary, withNewest, type Measure, type Reading } from './trend';

const MIB = 1_048_576;

describe('the bounded series', () => {
  it.each<[string, number[], number, number[]]>([
    ['an empty one takes its first entry', [], 3, [7]],
    ['one with room keeps all', [1, 2], 3, [1, 2, 7]],
    ['a full one drops its oldest', [1, 2, 3], 3, [2, 3, 7]],
    ['one longer than the limit keeps only the newest', [1, 2, 3, 4, 5], 3, [4, 5, 7]],
    ['a limit of one keeps the newest alone', [1, 2], 1, [7]],
  ])('%s', (_case, list, limit, expected) => {
    expect(withNewest(list, 7, limit)).toEqual(expected);
  });

  it('leaves the list it was given as it was', () => {
    const list = [1, 2, 3];
    withNewest(list, 4, 3);
    expect(list).toEqual([1, 2, 3]);
  });

  it.each([
    [4_000, 225],
    [5_000, 180],
  ])('polls every %d ms fill fifteen minutes with %d readings', (intervalMs, limit) => {
    expect(trendLimit(intervalMs)).toBe(limit);
  });
});

describe('the summary', () => {
  const full = (readings: Reading[]) => [...Array<Reading>(225 - readings.length).fill(null), ...readings];
  it.each<[string, Measure, Reading[], number, string]>([
    ['a full window', PLAYERS, full([9, 15, 11, 12]), 4_000, 'Players: 12 now, 9–15 over 15 min'],
    ['one reading', PLAYERS, [12], 4_000, 'Players: 12 now'],
    ['one reading after a failed poll', PLAYERS, [null, 12], 4_000, 'Players: 12 now'],
    ['the same figure throughout', PLAYERS, [12, 12, 12], 4_000, 'Players: 12 now, 12 over 12 s'],
    ['only gaps', PLAYERS, [null, null, null], 4_000, 'Players: no reading over 12 s'],
    ['a failed latest poll', PLAYERS, [9, 15, null], 4_000, 'Players: no reading now, 9–15 over 12 s'],
    ['zero players', PLAYERS, [0, 3, 0], 4_000, 'Players: 0 now, 0–3 over 12 s'],
    ['a minute of readings', PLAYERS, Array<Reading>(15).fill(4), 4_000, 'Players: 4 now, 4 over 1 min'],
    ['CPU as its tile writes it', CPU, [10, 40.04, 23.25], 4_000, 'CPU: 23.3% now, 10.0–40.0% over 12 s'],
    ['CPU readings that round alike', CPU, [7.26, 7.34], 4_000, 'CPU: 7.3% now, 7.3% over 8 s'],
    ['RAM in whole MiB', RAM, [400 * MIB, 512 * MIB], 4_000, 'RAM: 512 MiB now, 400–512 MiB over 8 s'],
    ['the Java heap', HEAP, [300, 250], 4_000, 'Java heap: 250 MiB now, 250–300 MiB over 8 s'],
    ['the host RAM in GiB, read every 5 s', HOST_RAM, [2 * 1_073_741_824, 1_610_612_736], 5_000, 'RAM: 1.5 GiB now, 1.5–2 GiB over 10 s'],
  ])('%s', (_case, measure, readings, intervalMs, text) => {
    expect(trendSummary(measure, readings, intervalMs)).toBe(text);
  });
});

describe('the drawing', () => {
  it.each<[string, Reading[], string]>([
    ['the newest reading at the right edge, the highest at the top', [1, 3, 2], 'M2 22h0L3 2L4 12'],
    ['a gap breaks the line, and a lone reading is a dot', [1, null, 3, null, 2], 'M0 22h0M2 2h0M4 12h0'],
    ['a steady figure runs through the middle', [5, 5], 'M3 12h0L4 12'],
    ['gaps draw nothing', [null, null], ''],
  ])('%s', (_case, readings, path) => {
    expect(sparkPath(readings, 5)).toBe(path);
  });
});
