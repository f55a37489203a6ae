// The notices' two backend calls on the shared "/communication" resource.
import { isRecord, jsonHeaders, restBase, timedFetch } from '../../core/services';

export const NOTICES_INTERVAL_MS = 15_000;
export const NOTICES_TIME_LIMIT_MS = 7_000;

/** One notification; `read` false or absent means unread. */
export interface Notice {
  id: string | number;
  text: string;
  read?: boolean;
}

/** The answer of "/communication?notices=1". */
export interface NoticesAnswer {
  notices?: Notice[] | null;
}

export const isUnread = (notice: Notice): boolean => notice.read !== true;

function requireSuccess(response: Response): void {
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
}

/** The member's notifications, in the order to show them; an answer without `notices` is an empty list. */
export function loadNotices(token: string, signal: AbortSignal): Promise<Notice[]> {
  return timedFetch(
    `${restBase()}/communication?notices=1`,
    { headers: jsonHeaders(token), timeoutMs: NOTICES_TIME_LIMIT_MS, signal },
    async (response) => {
      requireSuccess(response);
      const answer = (await response.json()) as unknown;
      if (!isRecord(answer)) throw new Error('The answer is not an object.');
      const notices = (answer as NoticesAnswer).notices ?? [];
      if (!Array.isArray(notices)) throw new Error('The notices are not a list.');
      if (!notices.every(isRecord)) throw new Error('A notice is not an object.');
      return notices;
    },
  );
}

/** Marks every notification of the member as read; only the status counts. */
export function markAllRead(token: string, signal: AbortSignal): Promise<void> {
  return timedFetch(
    `${restBase()}/communication`,
    {
      method: 'POST',
      headers: jsonHeaders(token, true),
      body: JSON.stringify({ action: 'read' }),
      timeoutMs: NOTICES_TIME_LIMIT_MS,
      signal,
    },
    async (response) => requireSuccess(response),
  );
}
