// The console's calls under "/staff/game/servers/{key}/console", through the
// game-server request routine the detail page hands over, and the typed
// reading of their answers.
import { numberOr, recordOf, textOr } from '../../../core/services';
import { instanceSuffix, type ServerRequest } from '../serversApi';

export const LIVE_INTERVAL_MS = 1_200;
export const TRACK_INTERVAL_MS = 1_000;
const READ_TIME_LIMIT_MS = 6_000;
const SEND_TIME_LIMIT_MS = 7_000;
const STATUS_TIME_LIMIT_MS = 4_500;

/** A window of the instance's console output, as the backend answers a read. */
export interface ConsoleWindow {
  /** Null when there is no live stream. */
  stream: string | null;
  start: number;
  end: number;
  oldest: number;
  output: string;
  connected: boolean;
  canSend: boolean;
}

/** Where a read continues: after a position of a stream, or before one. */
export type ReadFrom = { stream: string; after: number } | { stream: string; before: number };

export interface ConsoleCalls {
  request: ServerRequest;
  token: string;
  serverKey: string;
}

/** A field of the wrong type counts as missing. */
export function readWindow(answer: unknown): ConsoleWindow {
  const window = recordOf<Record<string, unknown>>(answer, 'console window');
  return {
    stream: textOr(window.stream, null),
    start: numberOr(window.start, 0),
    end: numberOr(window.end, 0),
    oldest: numberOr(window.oldest, 0),
    output: textOr(window.output, ''),
    connected: window.connected === true,
    canSend: window.canSend === true,
  };
}

const consolePath = (serverKey: string) => `${instanceSuffix(serverKey)}/console`;

function queryOf(from: ReadFrom | undefined): string {
  if (from === undefined) return '';
  const [side, position] = 'after' in from ? ['after', from.after] : ['before', from.before];
  return `?${new URLSearchParams({ stream: from.stream, [side]: String(position) })}`;
}

export async function readConsole({ request, token, serverKey }: ConsoleCalls, from: ReadFrom | undefined, signal?: AbortSignal) {
  const answer = await request(`${consolePath(serverKey)}${queryOf(from)}`, { token, timeoutMs: READ_TIME_LIMIT_MS, signal });
  return readWindow(answer);
}

/** Sends the command as typed; resolves to the id to track. */
export async function sendCommand({ request, token, serverKey }: ConsoleCalls, command: string): Promise<string> {
  const answer = recordOf<Record<string, unknown>>(
    await request(`${consolePath(serverKey)}/commands`, { token, timeoutMs: SEND_TIME_LIMIT_MS, body: { command } }),
    'answer',
  );
  const id = answer.id;
  return typeof id === 'number' ? String(id) : textOr(id, '');
}

/** The command's `status`: pending, sent, failed, or another word. */
export async function commandStatus({ request, token, serverKey }: ConsoleCalls, id: string, signal: AbortSignal) {
  const answer = recordOf<Record<string, unknown>>(
    await request(`${consolePath(serverKey)}/commands/${id}`, { token, timeoutMs: STATUS_TIME_LIMIT_MS, signal }),
    'command state',
  );
  return textOr(answer.status, '');
}
