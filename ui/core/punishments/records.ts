// One punishment, warning or note of a player account, and how its status,
// times and countdown read at a given moment. Record times are milliseconds
// since 1970-01-01 UTC.
import { numberOr, textOr } from '../request';

export interface PlayerRecord {
  id: string;
  /** "BAN", "MUTE", "WARN", "NOTE"; other values are possible. */
  type: string;
  punishmentId?: string | number | null;
  reason?: string;
  duration?: string;
  author?: string;
  /** When it took effect; a BAN or MUTE without it is a legacy record. */
  issuedAt?: number | null;
  /** null: permanent; absent: not known. */
  expiresAt?: number | null;
  /** The record's date as the backend gives it. */
  date?: string;
  revokedAt?: number | null;
  revokedBy?: string;
  revokeReason?: string;
}

/**
 * A record as the backend sent it, each field read by its type: a text that
 * is not a text, or a time that is not a number, counts as absent.
 */
export function readRecord(entry: Record<string, unknown>): PlayerRecord {
  const text = (field: string) => textOr(entry[field], undefined);
  const time = (field: string) => numberOr(entry[field], undefined);
  const { punishmentId, expiresAt } = entry;
  return {
    id: textOr(entry.id, ''),
    type: textOr(entry.type, ''),
    punishmentId: typeof punishmentId === 'number' ? numberOr(punishmentId, undefined) : text('punishmentId'),
    reason: text('reason'),
    duration: text('duration'),
    author: text('author'),
    issuedAt: time('issuedAt'),
    // null is permanent, so it is kept apart from a time that cannot be read.
    expiresAt: expiresAt === null ? null : time('expiresAt'),
    date: text('date'),
    revokedAt: time('revokedAt'),
    revokedBy: text('revokedBy'),
    revokeReason: text('revokeReason'),
  };
}

export const STATUSES = ['ACTIVE', 'EXPIRED', 'REVOKED', 'COMPLETED', 'LEGACY'] as const;
export type PunishmentStatus = (typeof STATUSES)[number];

export const isNote = (record: PlayerRecord): boolean => record.type === 'NOTE';

export function punishmentStatus(record: PlayerRecord, now: number): PunishmentStatus {
  if (record.revokedAt != null) return 'REVOKED';
  if (record.type === 'BAN' || record.type === 'MUTE') {
    if (record.issuedAt == null) return 'LEGACY';
    const expiresAt = record.expiresAt;
    return typeof expiresAt === 'number' && expiresAt <= now ? 'EXPIRED' : 'ACTIVE';
  }
  return 'COMPLETED';
}

export interface RatedRecord {
  record: PlayerRecord;
  status: PunishmentStatus;
}

/** The records with their status at `now`, and how many have each status, in one pass. */
export function rateRecords(records: readonly PlayerRecord[], now: number) {
  const counts: Record<PunishmentStatus, number> = { ACTIVE: 0, EXPIRED: 0, REVOKED: 0, COMPLETED: 0, LEGACY: 0 };
  const rated = records.map((record): RatedRecord => {
    const status = punishmentStatus(record, now);
    counts[status] += 1;
    return { record, status };
  });
  return { rated, counts };
}

/**
 * Whether the clock moves what a rated record shows: only an active record
 * with an end counts down, and turns "EXPIRED" at that end. Every other
 * status stays as it is, whatever the time.
 */
export const runsOnTheClock = ({ record, status }: RatedRecord): boolean =>
  status === 'ACTIVE' && typeof record.expiresAt === 'number';

/** "#" follows this in the views: the punishment number, or the record key without one. */
export function recordNumber(record: PlayerRecord): string {
  return String(record.punishmentId ?? record.id);
}

const britishDateTime = new Intl.DateTimeFormat('en-GB', {
  day: '2-digit',
  month: '2-digit',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hourCycle: 'h23',
});

/**
 * A record time as "05/03/2024, 14:07:09"; null is permanent, absent not known.
 * A time that does not read as a date is not known either; the formatter
 * would throw on it in the middle of drawing the tab.
 */
export function formatRecordTime(time: number | string | null | undefined): string {
  if (time === null) return 'Permanent';
  if (time === undefined) return 'Not available';
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? 'Not available' : britishDateTime.format(date);
}

/** Time left until `expiresAt`, as "1d 2h 3m 4s", never below zero; an end that is not a time is not known. */
export function countdown(expiresAt: number | string | null | undefined, now: number): string {
  if (expiresAt === null) return 'Permanent';
  if (typeof expiresAt !== 'number' || !Number.isFinite(expiresAt) || expiresAt === 0) return 'Not available';
  const t = Math.floor(Math.max(0, expiresAt - now) / 1000);
  const days = Math.floor(t / 86_400);
  const hours = Math.floor((t % 86_400) / 3_600);
  const minutes = Math.floor((t % 3_600) / 60);
  return `${days}d ${hours}h ${minutes}m ${t % 60}s`;
}
