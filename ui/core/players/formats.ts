// How the directory shows languages, game statistics and registration times.
import type { PlayerMetrics } from './playersApi';

const LANGUAGE_NAMES: Readonly<Record<string, string>> = {
  'en-GB': '🇬🇧 English (UK)',
  'cs-CZ': '🇨🇿 Čeština',
  'sk-SK': '🇸🇰 Slovenčina',
  'ru-RU': '🇷🇺 Русский',
  'uk-UA': '🇺🇦 Українська',
  'ja-JP': '🇯🇵 日本語',
};

export function languageName(code: string | undefined): string {
  return (code !== undefined && Object.hasOwn(LANGUAGE_NAMES, code) && LANGUAGE_NAMES[code]) || '—';
}

/** The career panel's tiles, in display order. */
export const STATISTICS: ReadonlyArray<readonly [key: string, label: string]> = [
  ['playTimeSeconds', 'Play time'],
  ['blocksMined', 'Blocks mined'],
  ['blocksPlaced', 'Blocks placed'],
  ['distanceWalked', 'Distance walked'],
  ['flightTime', 'Flight time'],
  ['exploredArea', 'Explored area'],
  ['mobsDefeated', 'Mobs defeated'],
  ['deaths', 'Deaths'],
  ['questsCompleted', 'Quests completed'],
];

const british = new Intl.NumberFormat('en-GB', { maximumFractionDigits: 3 });

/** "2 h 3 min" for play time, "12,345.5 m" for distance, British grouping otherwise; "—" without a number. */
export function statisticValue(key: string, metrics: PlayerMetrics | undefined): string {
  const value = metrics?.[key];
  if (typeof value !== 'number' || !Number.isFinite(value)) return '—';
  if (key === 'playTimeSeconds') {
    const hours = Math.floor(value / 3_600);
    // The remainder taken apart from the hours, which a huge value would round away.
    const minutes = Math.floor((((value % 3_600) + 3_600) % 3_600) / 60);
    return `${british.format(hours)} h ${minutes} min`;
  }
  return key === 'distanceWalked' ? `${british.format(value)} m` : british.format(value);
}

// The fields of `Date.prototype.toLocaleString()`, kept in one formatter: a table
// of a few hundred dates would otherwise build one formatter per cell.
const regionalDateTime = new Intl.DateTimeFormat(undefined, {
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
  hour: 'numeric',
  minute: 'numeric',
  second: 'numeric',
});

/** A backend date (date-time text or milliseconds) in the system's regional format; "—" when missing or unreadable. */
export function localDateTime(value: string | number | undefined | null): string {
  if (value === undefined || value === null || value === '') return '—';
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? '—' : regionalDateTime.format(date);
}
