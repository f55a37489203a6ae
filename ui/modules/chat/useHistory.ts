// A channel's history: read at once, every 10 s, on demand (the change
// signal) and forced after the member's own actions. One read at a time: a
// plain read is skipped while one runs, a forced one replaces it.
import { useEffect, useRef, useState } from 'preact/hooks';
import { loadHistory, type ChannelKey, type ChatMessage } from './chatApi';

export const HISTORY_INTERVAL_MS = 10_000;

export type ConnectionStatus = 'loading' | 'live' | 'offline';

export interface History {
  messages: ChatMessage[];
  moderate: boolean;
  interactions: boolean;
  status: ConnectionStatus;
  /** A plain read, or with `forced` one that aborts the read in flight; settles when it has applied. */
  read: (forced?: boolean) => Promise<void>;
}

export function useHistory(token: string, channel: ChannelKey): History {
  const [shown, setShown] = useState({ messages: [] as ChatMessage[], moderate: false, interactions: false });
  const [status, setStatus] = useState<ConnectionStatus>('loading');
  const inFlight = useRef<AbortController | undefined>(undefined);
  const closing = useRef(false);

  const read = async (forced = false) => {
    if (closing.current || (inFlight.current && !forced)) return;
    inFlight.current?.abort();
    const controller = new AbortController();
    inFlight.current = controller;
    try {
      const snapshot = await loadHistory(token, channel, controller.signal);
      if (controller.signal.aborted) return;
      setShown(snapshot);
      setStatus('live');
    } catch {
      if (!controller.signal.aborted) setStatus('offline');
    } finally {
      if (inFlight.current === controller) inFlight.current = undefined;
    }
  };
  const latest = useRef(read);
  latest.current = read;

  useEffect(() => {
    void latest.current();
    const timer = setInterval(() => void latest.current(), HISTORY_INTERVAL_MS);
    return () => {
      closing.current = true;
      clearInterval(timer);
      inFlight.current?.abort();
    };
  }, []);

  return { ...shown, status, read };
}
