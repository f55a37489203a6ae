// The file manager's calls on a files path F: list a folder, operate on an
// item, upload one file, download one file. The item is the query's `path`.
import { isRecord, listOf, restBase, textOr, timedFetch } from '../../../core/services';

export const LIST_TIME_LIMIT_MS = 8_000;
export const OPERATION_TIME_LIMIT_MS = 10_000;
export const TRANSFER_TIME_LIMIT_MS = 180_000;
export const UPLOAD_LIMIT_BYTES = 134_217_728;

export interface FileEntry {
  name: string;
  kind: string;
  size: number;
  modified: string;
}

export type Operation = { action: 'mkdir' } | { action: 'delete' } | { action: 'move'; destination: string };

/** The files path of a game instance. */
export const instanceFilesBase = (key: string): string => `${restBase()}/staff/game/servers/${encodeURIComponent(key)}/files`;

/** The files path of the host. */
export const hostFilesBase = (): string => `${restBase()}/staff/infrastructure/host/files`;

const itemUrl = (base: string, path: string, download = false): string =>
  `${base}?${new URLSearchParams(download ? { path, download: '1' } : { path })}`;

/** The text of a failed status: the JSON body's `error`, else one by status. */
export async function failureOf(response: Response): Promise<string> {
  let answer: unknown;
  try {
    answer = JSON.parse(await response.text());
  } catch {
    answer = undefined;
  }
  const error = isRecord(answer) ? textOr(answer.error, '') : '';
  if (error !== '') return error;
  return response.status === 413 ? 'Upload limit is 128 MiB' : `File request failed (${response.status})`;
}

async function send<T>(url: string, init: RequestInit & { timeoutMs: number }, read: (response: Response) => Promise<T>): Promise<T> {
  return timedFetch(url, init, async (response) => {
    if (!response.ok) throw new Error(await failureOf(response));
    return read(response);
  });
}

const authorization = (token: string) => ({ Authorization: `Bearer ${token}` });

export async function listFolder(base: string, folder: string, token: string, signal: AbortSignal): Promise<FileEntry[]> {
  return send(itemUrl(base, folder), { headers: authorization(token), timeoutMs: LIST_TIME_LIMIT_MS, signal }, async (response) => {
    const answer: unknown = await response.json();
    return listOf<FileEntry>(isRecord(answer) ? answer.entries : undefined, 'file entry', { required: true });
  });
}

export async function operate(base: string, path: string, operation: Operation, token: string, signal?: AbortSignal): Promise<void> {
  await send(
    itemUrl(base, path),
    {
      method: 'POST',
      headers: { ...authorization(token), 'Content-Type': 'application/json' },
      body: JSON.stringify(operation),
      timeoutMs: OPERATION_TIME_LIMIT_MS,
      signal,
    },
    async () => undefined,
  );
}

export async function uploadFile(base: string, path: string, file: Blob, token: string, signal?: AbortSignal): Promise<void> {
  await send(
    itemUrl(base, path),
    {
      method: 'POST',
      headers: { ...authorization(token), 'Content-Type': 'application/octet-stream' },
      body: file,
      timeoutMs: TRANSFER_TIME_LIMIT_MS,
      signal,
    },
    async () => undefined,
  );
}

export async function downloadFile(base: string, path: string, token: string, signal?: AbortSignal): Promise<Blob> {
  return send(itemUrl(base, path, true), { headers: authorization(token), timeoutMs: TRANSFER_TIME_LIMIT_MS, signal }, (response) =>
    response.blob(),
  );
}
