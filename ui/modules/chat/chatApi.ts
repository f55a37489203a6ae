// The chat's calls on the shared "/communication" resource: the channel's
// history, the three actions, and the writers' avatars.
import { httpStatus, isRecord, jsonCall, listOf, numberOr, recordOf, requestRoutine, restBase, textOr, timedFetch } from '../../core/services';

export type ChannelKey = 'team' | 'public';

export const HISTORY_TIME_LIMIT_MS = 7_000;
export const ACTION_TIME_LIMIT_MS = 8_000;
export const AVATAR_TIME_LIMIT_MS = 7_000;
export const TEXT_LIMIT = 500;

export interface QuotedMessage {
  id: string | number;
  author: string;
  text: string;
}

export interface ChatMessage extends QuotedMessage {
  time: string;
  avatarId: string;
  own: boolean;
  hidden: boolean;
  hearted: boolean;
  hearts: number;
  reply?: QuotedMessage;
  replyUnavailable: boolean;
}

export interface ChannelSnapshot {
  messages: ChatMessage[];
  moderate: boolean;
  interactions: boolean;
}

export type ChatAction =
  | { action: 'send'; channel: ChannelKey; text: string; replyTo?: string | number }
  | { action: 'heart'; channel: ChannelKey; id: string | number; active: boolean }
  | { action: 'moderate'; channel: ChannelKey; id: string | number; hidden: boolean; text: string };

const idOf = (value: unknown): string | number | undefined => textOr(value, undefined) ?? numberOr(value, undefined);

function readQuote(value: unknown): QuotedMessage | undefined {
  if (!isRecord(value)) return undefined;
  const id = idOf(value.id);
  return id === undefined ? undefined : { id, author: textOr(value.author, ''), text: textOr(value.text, '') };
}

/** A message record, each member read by its type; one without an id cannot be addressed and is left out. */
function readMessage(entry: Record<string, unknown>): ChatMessage | undefined {
  const quote = readQuote(entry);
  if (!quote) return undefined;
  return {
    ...quote,
    time: textOr(entry.time, ''),
    avatarId: textOr(entry.avatarId, ''),
    own: entry.own === true,
    hidden: entry.hidden === true,
    hearted: entry.hearted === true,
    hearts: numberOr(entry.hearts, 0),
    reply: readQuote(entry.reply),
    replyUnavailable: entry.replyUnavailable === true,
  };
}

/** The channel's list (none counts as empty) and the two flags, which only a JSON true sets. */
export function readSnapshot(sent: unknown, channel: ChannelKey): ChannelSnapshot {
  const answer = recordOf(sent, 'answer');
  const messages = listOf<Record<string, unknown>>(answer[channel], 'message')
    .map(readMessage)
    .filter((message): message is ChatMessage => message !== undefined);
  return { messages, moderate: answer.moderate === true, interactions: answer.interactions === true };
}

const historyCall = requestRoutine({ base: '/communication', timeoutMs: HISTORY_TIME_LIMIT_MS, body: 'json', failure: httpStatus });

export async function loadHistory(token: string, channel: ChannelKey, signal: AbortSignal): Promise<ChannelSnapshot> {
  return readSnapshot(await historyCall(`?channel=${channel}`, { token, signal }), channel);
}

/** Posts an action and gives its status; nothing cuts it short but its time limit. */
export function postAction(token: string, body: ChatAction): Promise<number> {
  return timedFetch(`${restBase()}/communication`, { ...jsonCall(token, body), timeoutMs: ACTION_TIME_LIMIT_MS }, async (response) => response.status);
}

export const isSuccess = (status: number) => status >= 200 && status < 300;

/** The avatar's image, taken only from a success whose type is exactly "image/jpeg"; anything else is none. */
export function loadAvatar(token: string, avatarId: string, signal: AbortSignal): Promise<Blob | undefined> {
  const url = `${restBase()}/communication/avatar/${encodeURIComponent(avatarId)}`;
  return timedFetch(url, { ...jsonCall(token), timeoutMs: AVATAR_TIME_LIMIT_MS, signal }, async (response) =>
    response.ok && response.headers.get('Content-Type') === 'image/jpeg' ? response.blob() : undefined,
  );
}
