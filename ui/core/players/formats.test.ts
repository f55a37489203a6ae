import { describe, expect, it } from 'vitest';
import { languageName, localDateTime, statisticValue } from './formats';

describe('statistic values', () => {
  it.each([
    ['playTimeSeconds', 7_384, '2 h 3 min'],
    ['playTimeSeconds', 3_600_000, '1,000 h 0 min'],
    ['playTimeSeconds', 59, '0 h 0 min'],
    ['playTimeSeconds', 3_599.9, '0 h 59 min'],
    ['distanceWalked', 12_345.5, '12,345.5 m'],
    ['distanceWalked', 0, '0 m'],
    ['blocksMined', 1_234_567, '1,234,567'],
    ['flightTime', 1.23456, '1.235'],
    ['deaths', 0, '0'],
    ['deaths', undefined, '—'],
    ['deaths', '12', '—'],
    ['deaths', null, '—'],
    ['playTimeSeconds', '7384', '—'],
  ])('%s %j shows %j', (key, value, shown) => {
    expect(statisticValue(key, { [key]: value })).toBe(shown);
  });

  it('keeps the minutes of the largest play time a number below 60', () => {
    expect(statisticValue('playTimeSeconds', { playTimeSeconds: Number.MAX_VALUE })).toMatch(/^[\d,]+ h \d{1,2} min$/);
  });

  it('shows "—" without metrics', () => {
    expect(statisticValue('deaths', undefined)).toBe('—');
  });
});

describe('Hub language', () => {
  it.each([
    ['en-GB', '🇬🇧 English (UK)'],
    ['ja-JP', '🇯🇵 日本語'],
    ['uk-UA', '🇺🇦 Українська'],
    ['en-US', '—'],
    ['toString', '—'],
    ['', '—'],
    [undefined, '—'],
  ])('%j shows %j', (code, shown) => {
    expect(languageName(code)).toBe(shown);
  });
});

describe('regional date and time', () => {
  const instant = Date.UTC(2026, 6, 10, 18, 25, 59);

  it.each([
    ['milliseconds', instant],
    ['date-time text', '2026-07-10T18:25:59Z'],
    ['date-time text with an offset', '2026-07-10T20:25:59+02:00'],
  ])('reads %s as the same local time the system would show', (_, value) => {
    expect(localDateTime(value)).toBe(new Date(instant).toLocaleString());
  });

  it.each([undefined, null, '', 'yesterday', Number.NaN])('shows "—" for %j', (value) => {
    expect(localDateTime(value)).toBe('—');
  });
});
