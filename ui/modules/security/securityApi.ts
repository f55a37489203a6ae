// The account's own calls on "/auth": its live sessions, its security
// history and the two revocations. A field of the wrong type counts as missing.
import { httpStatus, listOf, recordOf, requestRoutine, textOr } from '../../core/services';

export const SECURITY_INTERVAL_MS = 10_000;
export const SECURITY_TIME_LIMIT_MS = 10_000;

export interface AccountSession {
  id: string;
  device_name: string;
  created_at: string;
}

export interface SecurityEvent {
  id: string;
  created_at: string;
  action: string;
}

/** What one read brings: both lists, or neither (null) when either call failed. */
export interface SecurityState {
  sessions: AccountSession[] | null;
  currentSession: string;
  events: SecurityEvent[] | null;
}

export const UNAVAILABLE: SecurityState = { sessions: null, currentSession: '', events: null };

const authCall = requestRoutine({ base: '/auth', timeoutMs: SECURITY_TIME_LIMIT_MS, body: 'json', failure: httpStatus });

const text = (value: unknown) => textOr(value, '');

export function readSessions(sent: unknown): Pick<SecurityState, 'sessions' | 'currentSession'> {
  const answer = recordOf(sent, 'answer');
  const sessions = listOf<Record<string, unknown>>(answer.sessions, 'session').map((entry) => ({
    id: text(entry.id),
    device_name: text(entry.device_name),
    created_at: text(entry.created_at),
  }));
  return { sessions, currentSession: text(answer.currentSession) };
}

export function readEvents(sent: unknown): SecurityEvent[] {
  const answer = recordOf(sent, 'answer');
  return listOf<Record<string, unknown>>(answer.events, 'event').map((entry) => ({
    id: text(entry.id),
    created_at: text(entry.created_at),
    action: text(entry.action),
  }));
}

/** Both calls at once; the read fails when either does. */
export async function loadSecurity(token: string): Promise<SecurityState> {
  const [sessions, events] = await Promise.all([authCall('/sessions', { token }), authCall('/audit', { token })]);
  return { ...readSessions(sessions), events: readEvents(events) };
}

/** Revokes one session by its id as received, or every other one with "others". */
export async function revokeSession(token: string, id: string): Promise<void> {
  await authCall(`/sessions/${id}`, { token, method: 'DELETE' });
}
