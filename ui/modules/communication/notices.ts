// The notices' two backend calls on the shared "/communication" resource.
import { httpStatus, listOf, numberOr, recordOf, requestRoutine, textOr } from '../../core/services';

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

const noticesCall = requestRoutine({ base: '/communication', timeoutMs: NOTICES_TIME_LIMIT_MS, body: 'json', failure: httpStatus });
const markCall = requestRoutine({ base: '/communication', timeoutMs: NOTICES_TIME_LIMIT_MS, body: 'none', failure: httpStatus });

/** A notification as sent, each field read by its type; a `text` that is not a text is empty. */
const readNotice = (entry: Record<string, unknown>): Notice => ({
  id: textOr(entry.id, undefined) ?? numberOr(entry.id, ''),
  text: textOr(entry.text, ''),
  read: entry.read === true,
});

/** The notifications of an answer, in the order to show them; an answer without `notices` is an empty list. */
export function readNotices(sent: unknown): Notice[] {
  const answer = recordOf<NoticesAnswer>(sent, 'answer');
  return listOf<Record<string, unknown>>(answer.notices, 'notice').map(readNotice);
}

export async function loadNotices(token: string, signal: AbortSignal): Promise<Notice[]> {
  return readNotices(await noticesCall('?notices=1', { token, signal }));
}

/** Marks every notification of the member as read; only the status counts. */
export async function markAllRead(token: string, signal: AbortSignal): Promise<void> {
  await markCall('', { token, body: { action: 'read' }, signal });
}
