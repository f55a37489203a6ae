// The Staff view's three read-only calls under "/staff", one a tab, and the
// readers of their answers: a field of the wrong type counts as missing.
import { httpStatus, listOf, numberOr, recordOf, requestRoutine, textOr } from '../../core/services';

export const STAFF_INTERVAL_MS = 10_000;
export const STAFF_TIME_LIMIT_MS = 10_000;

export interface StaffAccount {
  id: string;
  username: string;
  email: string;
  roles: string[];
  status: string;
}

export interface StaffRole {
  id: string;
  name: string;
  level: number | string;
  permissions: string[];
}

export interface AuditEvent {
  id: string;
  created_at: string;
  /** Null when the acting account no longer exists or is not known. */
  actor: string | null;
  action: string;
}

export interface StaffLists {
  Accounts: StaffAccount[] | null;
  Roles: StaffRole[] | null;
  Audit: AuditEvent[] | null;
}

export type StaffTab = keyof StaffLists;

export const TABS: { tab: StaffTab; permission: string; path: string }[] = [
  { tab: 'Accounts', permission: 'users.read', path: '/users' },
  { tab: 'Roles', permission: 'roles.manage', path: '/roles' },
  { tab: 'Audit', permission: 'audit.read', path: '/audit' },
];

export const UNAVAILABLE: StaffLists = { Accounts: null, Roles: null, Audit: null };

const staffCall = requestRoutine({ base: '/staff', timeoutMs: STAFF_TIME_LIMIT_MS, body: 'json', failure: httpStatus });

const text = (value: unknown) => textOr(value, '');
const id = (value: unknown) => textOr(value, undefined) ?? String(numberOr(value, ''));
const texts = (value: unknown) => (Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string') : []);

const readers: { [Tab in StaffTab]: (answer: Record<string, unknown>) => NonNullable<StaffLists[Tab]> } = {
  Accounts: (answer) =>
    listOf<Record<string, unknown>>(answer.users, 'staff account').map((entry) => ({
      id: id(entry.id),
      username: text(entry.username),
      email: text(entry.email),
      roles: texts(entry.roles),
      status: text(entry.status),
    })),
  Roles: (answer) =>
    listOf<Record<string, unknown>>(answer.roles, 'role').map((entry) => ({
      id: id(entry.id),
      name: text(entry.name),
      level: numberOr(entry.level, ''),
      permissions: texts(entry.permissions),
    })),
  Audit: (answer) =>
    listOf<Record<string, unknown>>(answer.events, 'event').map((entry) => ({
      id: id(entry.id),
      created_at: text(entry.created_at),
      actor: textOr(entry.actor, null),
      action: text(entry.action),
    })),
};

/** Reads one tab's list; without the tab's permission it fails "Access denied" and sends nothing. */
export async function loadTab<Tab extends StaffTab>(
  tab: Tab,
  permissions: readonly string[] | undefined,
  token: string,
  signal: AbortSignal,
): Promise<NonNullable<StaffLists[Tab]>> {
  const { permission, path } = TABS.find((entry) => entry.tab === tab)!;
  if (!permissions?.includes(permission)) throw new Error('Access denied');
  const answer = recordOf(await staffCall(path, { token, signal }), 'answer');
  return readers[tab](answer) as NonNullable<StaffLists[Tab]>;
}
