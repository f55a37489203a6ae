// The session's backend calls: the four-call sign-in, the keepalive check
// and the revocation of a token.
import { apiError, isRecord, request, REQUEST_TIME_LIMIT_MS, requestRoutine } from '../request';
import type { StaffProfile } from './SessionContext';

export const DEVICE = 'TESSARON desktop';
export const AUDIENCE = 'tessaron';

/** The answer of "/auth/login". */
interface LoginAnswer {
  token?: string;
}

export interface SignedIn {
  token: string;
  profile: StaffProfile;
}

const textList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];

/** A failure that carries no message; the sign-in view shows "Connection failed" for it. */
const unusableAnswer = () => new Error();

/** The staff profile: the answer of "/auth/me" with the texts of the `permissions` answer; fields the console reads get their types. */
export function readProfile(me: Record<string, unknown>, granted: unknown): StaffProfile {
  const permissions = isRecord(granted) ? granted.permissions : undefined;
  if (!Array.isArray(permissions)) throw unusableAnswer();
  const username = typeof me.username === 'string' ? me.username : '';
  return { ...me, username, roles: textList(me.roles), permissions: textList(permissions) };
}

/**
 * Signs in and admits the account to the console. A token issued by the
 * first call is revoked, best effort, when any later call fails; the failure
 * of the failed step is what the caller gets.
 */
export async function signIn(login: string, password: string): Promise<SignedIn> {
  const issued = await request<LoginAnswer>('/auth/login', '', { login, password, device: DEVICE, audience: AUDIENCE });
  const token = issued?.token;
  if (typeof token !== 'string' || token === '') throw unusableAnswer();
  try {
    await request('/staff/access', token);
    const me = await request('/auth/me', token);
    if (!isRecord(me)) throw unusableAnswer();
    return { token, profile: readProfile(me, await request('/auth/permissions', token)) };
  } catch (failure) {
    revoke(token).catch(() => undefined);
    throw failure;
  }
}

/** One keepalive check: succeeds while the backend still admits the token. */
export async function checkAccess(token: string, signal: AbortSignal): Promise<void> {
  await request('/staff/access', token, undefined, signal);
}

const logoutCall = requestRoutine({ timeoutMs: REQUEST_TIME_LIMIT_MS, body: 'none', failure: apiError });

/** Revokes a token: POST without a body or content type; only success counts. */
export async function revoke(token: string): Promise<void> {
  await logoutCall('/auth/logout', { token, method: 'POST' });
}
