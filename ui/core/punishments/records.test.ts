import { describe, expect, it } from 'vitest';
import { countdown, formatRecordTime, punishmentStatus, readRecord, type PlayerRecord } from './records';

const NOW = Date.UTC(2025, 0, 10, 12, 0, 0);
const record = (fields: Partial<PlayerRecord>): PlayerRecord => ({ id: 'r', type: 'BAN', ...fields });

describe('punishment status at a fixed time', () => {
  it.each<[string, Partial<PlayerRecord>, string]>([
    ['a permanent BAN', { issuedAt: NOW - 1, expiresAt: null }, 'ACTIVE'],
    ['a BAN without any expiry', { issuedAt: NOW - 1 }, 'ACTIVE'],
    ['a BAN ending in a millisecond', { issuedAt: NOW - 1, expiresAt: NOW + 1 }, 'ACTIVE'],
    ['a BAN ending now', { issuedAt: NOW - 1, expiresAt: NOW }, 'EXPIRED'],
    ['a BAN that has ended', { issuedAt: NOW - 10, expiresAt: NOW - 1 }, 'EXPIRED'],
    ['a MUTE without issuedAt', { type: 'MUTE', expiresAt: NOW - 1 }, 'LEGACY'],
    ['a MUTE with issuedAt null', { type: 'MUTE', issuedAt: null, expiresAt: NOW + 1 }, 'LEGACY'],
    ['a revoked BAN past its end', { issuedAt: NOW - 10, expiresAt: NOW - 1, revokedAt: NOW - 5 }, 'REVOKED'],
    ['a revoked legacy MUTE', { type: 'MUTE', revokedAt: NOW - 5 }, 'REVOKED'],
    ['a BAN whose revokedAt is null', { issuedAt: NOW - 1, expiresAt: null, revokedAt: null }, 'ACTIVE'],
    ['a WARN with future times', { type: 'WARN', issuedAt: NOW, expiresAt: NOW + 60_000 }, 'COMPLETED'],
    ['a WARN with past times', { type: 'WARN', issuedAt: NOW - 10, expiresAt: NOW - 1 }, 'COMPLETED'],
    ['an unknown type', { type: 'KICK' }, 'COMPLETED'],
    ['a revoked WARN', { type: 'WARN', revokedAt: NOW }, 'REVOKED'],
  ])('%s is %s', (_, fields, status) => {
    expect(punishmentStatus(record(fields), NOW)).toBe(status);
  });
});

describe('countdown at a fixed time', () => {
  const day = 86_400_000;
  it.each<[string, number | string | null | undefined, string]>([
    ['a permanent punishment', null, 'Permanent'],
    ['an unknown end', undefined, 'Not available'],
    ['an end of zero', 0, 'Not available'],
    ['an unreadable end', 'soon', 'Not available'],
    ['an end that is not a finite number', Number.NaN, 'Not available'],
    ['1d 2h 3m 4s ahead', NOW + day + 2 * 3_600_000 + 3 * 60_000 + 4_000, '1d 2h 3m 4s'],
    ['under a second ahead', NOW + 999, '0d 0h 0m 0s'],
    ['1.5 s ahead', NOW + 1_500, '0d 0h 0m 1s'],
    ['59 s ahead', NOW + 59_000, '0d 0h 0m 59s'],
    ['exactly one hour ahead', NOW + 3_600_000, '0d 1h 0m 0s'],
    ['400 days ahead', NOW + 400 * day, '400d 0h 0m 0s'],
    ['an end that has passed', NOW - 5_000, '0d 0h 0m 0s'],
  ])('%s shows %s', (_, expiresAt, shown) => {
    expect(countdown(expiresAt, NOW)).toBe(shown);
  });
});

describe('record times', () => {
  it.each<[string, number | string | null | undefined, string]>([
    ['null', null, 'Permanent'],
    ['absent', undefined, 'Not available'],
    ['a morning time', new Date(2024, 2, 5, 4, 7, 9).getTime(), '05/03/2024, 04:07:09'],
    ['midnight', new Date(2024, 11, 31, 0, 0, 0).getTime(), '31/12/2024, 00:00:00'],
    ['an evening time', new Date(2025, 9, 1, 23, 59, 59).getTime(), '01/10/2025, 23:59:59'],
    ['a date-time text', new Date(2024, 2, 5, 4, 7, 9).toISOString(), '05/03/2024, 04:07:09'],
    ['an unreadable text', 'soon', 'Not available'],
    ['a number past the end of time', 9e15, 'Not available'],
  ])('%s shows %s', (_, time, shown) => {
    expect(formatRecordTime(time)).toBe(shown);
  });
});

describe('reading a record', () => {
  it('keeps the fields of their types', () => {
    const sent = {
      ...{ id: 'r1', type: 'BAN', punishmentId: '12', reason: 'Grief', duration: '7 days', author: 'mod', date: 'd' },
      ...{ issuedAt: 5, expiresAt: null, revokedAt: 9, revokedBy: 'admin', revokeReason: 'Appeal' },
    };
    expect(readRecord(sent)).toEqual(sent);
  });

  it.each<[string, Record<string, unknown>, Partial<PlayerRecord>]>([
    ['texts that are not texts', { id: 3, type: ['BAN'], reason: { text: 'x' }, author: null }, { id: '', type: '', reason: undefined, author: undefined }],
    ['times that are not numbers', { issuedAt: '2024-01-01', expiresAt: 'never', revokedAt: true }, { issuedAt: undefined, expiresAt: undefined, revokedAt: undefined }],
    ['a numeric punishment number', { punishmentId: 12 }, { punishmentId: 12 }],
    ['a punishment number that is an object', { punishmentId: { toString: 1 } }, { punishmentId: undefined }],
  ])('treats %s as absent or empty', (_, sent, read) => {
    expect(readRecord(sent)).toMatchObject(read);
  });
});
