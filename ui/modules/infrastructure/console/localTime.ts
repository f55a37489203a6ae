// The console's UTC time stamps in the viewer's time zone. Lines are walked
// from the last to the first: each takes the latest day that does not put it
// more than 5 s after the line below it, so output across midnight UTC is
// dated right.

const DAY_MS = 86_400_000;
const AHEAD_MS = 5_000;
const STAMP = /^\[([01]\d|2[0-3]):([0-5]\d):([0-5]\d)\](?= \[[^\]]+\/(?:TRACE|DEBUG|INFO|WARN|ERROR|FATAL)\]:)/;
const STAMP_LENGTH = '[00:00:00]'.length;

/** An instant as the time of day the viewer reads: two-digit hours on a 0–23 clock, minutes and seconds. */
export type TimeOfDay = (instantMs: number) => string;

export function timeOfDay(timeZone?: string): TimeOfDay {
  const format = new Intl.DateTimeFormat(undefined, { hour: '2-digit', minute: '2-digit', second: '2-digit', hourCycle: 'h23', timeZone });
  return (instantMs) => format.format(instantMs);
}

export interface Localised {
  text: string;
  /** The reference after the walk: the instant of the first stamped line, or the one the walk began from. */
  reference: number;
}

/** Rewrites the stamped lines of `text`, walking back from `reference` (ms since the epoch). */
export function localise(text: string, reference: number, format: TimeOfDay): Localised {
  const lines = text.split('\n');
  for (let index = lines.length - 1; index >= 0; index -= 1) {
    const stamp = STAMP.exec(lines[index]);
    if (stamp === null) continue;
    const [, hours, minutes, seconds] = stamp;
    let candidate = Math.floor(reference / DAY_MS) * DAY_MS + ((Number(hours) * 60 + Number(minutes)) * 60 + Number(seconds)) * 1_000;
    if (candidate > reference + AHEAD_MS) candidate -= DAY_MS;
    reference = candidate;
    lines[index] = `[${format(candidate)}]${lines[index].slice(STAMP_LENGTH)}`;
  }
  return { text: lines.join('\n'), reference };
}
