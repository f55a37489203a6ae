// The polling reader of the server screens. It lives as long as the module
// entry, so the last answer and the last failure survive a visit elsewhere;
// each is kept with the suffix it was read for and shown only while that
// suffix is the one being read. A view may follow each read as it comes.
import { useState } from 'preact/hooks';
import { useResource, useToken } from '../../core/services';
import { messageOf, POLL_INTERVAL_MS } from './serversApi';

interface Read<T> {
  suffix: string;
  data: T;
}

export interface ReaderView<T> {
  /** The last answer for the current suffix. */
  data?: T;
  /** The last failure for the current suffix, while no answer has come since. */
  error?: string;
  /**
   * Tells `listener` of every read applied from now on, even one that
   * changed nothing: its answer, or undefined for a failure. Returns the
   * call that stops telling it. The same function for the reader's life.
   */
  follow: (listener: (data: T | undefined) => void) => () => void;
}

/**
 * Reads `suffix` at once and every 4 s, skipping a tick while the previous
 * read runs; a null suffix reads nothing. A change of suffix or leaving
 * aborts the read under way.
 */
export function useServerReader<T>(
  suffix: string | null,
  read: (suffix: string, token: string, signal: AbortSignal) => Promise<T>,
): ReaderView<T> {
  const token = useToken();
  const [failedFor, setFailedFor] = useState<string | null>(null);
  const [{ tell, follow }] = useState(() => {
    const listeners = new Set<(data: T | undefined) => void>();
    return {
      tell: (data: T | undefined) => listeners.forEach((listener) => listener(data)),
      follow: (listener: (data: T | undefined) => void) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    };
  });
  const resource = useResource<Read<T> | undefined>(
    async (signal) => ({ suffix: suffix!, data: await read(suffix!, token, signal) }),
    POLL_INTERVAL_MS,
    [suffix, token],
    {
      initial: undefined,
      enabled: suffix !== null,
      onAnswer: (answer) => tell(answer?.data),
      onFailure: () => {
        setFailedFor(suffix);
        tell(undefined);
      },
    },
  );
  const failed = resource.error !== undefined && failedFor === suffix;
  return {
    data: resource.data?.suffix === suffix ? resource.data.data : undefined,
    error: failed ? messageOf(resource.error, 'Server data unavailable') : undefined,
    follow,
  };
}
