// The notices' two backend calls on the shared "/communication" resource.
import { httpStatus, listOf, recordOf, requestRoutine } from '../../core/services';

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

/** The member's notifications, in the order to show them; an answer without `notices` is an empty list. */
export async function loadNotices(token: string, signal: AbortSignal): Promise<Notice[]> {
  const answer = recordOf<NoticesAnswer>(await noticesCall('?notices=1', { token, signal }), 'answer');
  return listOf<Notice>(answer.notices, 'notice');
}

/** Marks every notification of the member as read; only the status counts. */
export async function markAllRead(token: string, signal: AbortSignal): Promise<void> {
  await markCall('', { token, body: { action: 'read' }, signal });
}
