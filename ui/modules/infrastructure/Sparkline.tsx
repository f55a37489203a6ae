// A metric tile, and the sparkline it may carry of its figure's recent readings.
import type { ComponentChildren } from 'preact';
import { trendLimit, trendSummary, type Measure, type Reading } from './trend';

const HEIGHT = 24;
const MARGIN = 2;

/**
 * The line's drawing: one step a poll, the newest reading at the right edge,
 * the lowest reading at the bottom and the highest at the top. A gap starts
 * a new stroke; each stroke opens with a dot ("h0") so a lone reading shows.
 */
export function sparkPath(readings: readonly Reading[], limit: number): string {
  const values = readings.filter((reading): reading is number => reading !== null);
  const [low, high] = [Math.min(...values), Math.max(...values)];
  const y = (value: number) => (high === low ? HEIGHT / 2 : MARGIN + ((high - value) / (high - low)) * (HEIGHT - 2 * MARGIN));
  const first = limit - readings.length;
  return readings
    .map((reading, index) => {
      if (reading === null) return '';
      const point = `${first + index} ${Math.round(y(reading) * 10) / 10}`;
      return index > 0 && readings[index - 1] !== null ? `L${point}` : `M${point}h0`;
    })
    .join('');
}

interface SparkProps {
  measure: Measure;
  readings: readonly Reading[];
  intervalMs: number;
}

/** Nothing before the first poll; then the line, announced as its summary. */
export function Sparkline({ measure, readings, intervalMs }: SparkProps) {
  if (readings.length === 0) return null;
  const limit = trendLimit(intervalMs);
  return (
    <svg
      class="infra-spark"
      role="img"
      aria-label={trendSummary(measure, readings, intervalMs)}
      viewBox={`-2 0 ${limit + 3} ${HEIGHT}`}
      preserveAspectRatio="none"
    >
      <path d={sparkPath(readings, limit)} />
    </svg>
  );
}

export function MetricTile({ label, value, children }: { label: ComponentChildren; value: string; children?: ComponentChildren }) {
  return (
    <div class="infra-metric">
      <span>{label}</span>
      <strong>{value}</strong>
      {children}
    </div>
  );
}
