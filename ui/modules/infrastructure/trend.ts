// The recent readings behind a tile's sparkline: one entry for each poll the
// view has seen, null where the poll failed or the figure was missing, at
// most fifteen minutes' worth, the oldest dropped first.
import { useState } from 'preact/hooks';

export const TREND_WINDOW_MS = 15 * 60_000;

export type Reading = number | null;

/** How a figure reads: its tile's label, the number as the tile writes it, and the unit after it. */
export interface Measure {
  label: string;
  figure: (value: number) => string;
  unit: string;
}

/** How many polls of `intervalMs` fill the window. */
export const trendLimit = (intervalMs: number): number => Math.floor(TREND_WINDOW_MS / intervalMs);

/** `list` with `item` added last, cut to its newest `limit` entries. */
export const withNewest = <T>(list: readonly T[], item: T, limit: number): T[] => [
  ...list.slice(Math.max(0, list.length + 1 - limit)),
  item,
];

/** The samples of the polls this view has seen, newest last, and the call that adds one (null for a failed poll). */
export function useTrend<S>(intervalMs: number): [ReadonlyArray<S | null>, (sample: S | null) => void] {
  const [samples, setSamples] = useState<ReadonlyArray<S | null>>([]);
  const add = (sample: S | null) => setSamples((before) => withNewest(before, sample, trendLimit(intervalMs)));
  return [samples, add];
}

/** The time the readings stand for, one poll interval each. */
function spanText(readings: number, intervalMs: number): string {
  const seconds = Math.round((readings * intervalMs) / 1_000);
  return seconds < 60 ? `${seconds} s` : `${Math.round(seconds / 60)} min`;
}

/** The sparkline's words: "Players: 12 now, 9–15 over 15 min". */
export function trendSummary({ label, figure, unit }: Measure, readings: readonly Reading[], intervalMs: number): string {
  const values = readings.filter((reading): reading is number => reading !== null);
  const span = spanText(readings.length, intervalMs);
  if (values.length === 0) return `${label}: no reading over ${span}`;
  const latest = readings[readings.length - 1];
  const now = latest === null ? 'no reading now' : `${figure(latest)}${unit} now`;
  if (values.length === 1 && latest !== null) return `${label}: ${now}`;
  const [low, high] = [figure(Math.min(...values)), figure(Math.max(...values))];
  return `${label}: ${now}, ${low === high ? low : `${low}–${high}`}${unit} over ${span}`;
}
