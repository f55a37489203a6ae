// The change signal: one WebSocket whose every frame asks for a read. It
// sends the bare token once open and nothing else; whenever it closes, a new
// one follows 2 500 ms later, for as long as the view lives.
import { useEffect, useRef } from 'preact/hooks';

export const RECONNECT_DELAY_MS = 2_500;

export function useChangeSignal(url: string, token: string, onSignal: () => void): void {
  const latest = useRef(onSignal);
  latest.current = onSignal;

  useEffect(() => {
    let socket: WebSocket | undefined;
    let reconnect: ReturnType<typeof setTimeout> | undefined;
    const retry = () => {
      reconnect = setTimeout(connect, RECONNECT_DELAY_MS);
    };
    function connect() {
      reconnect = undefined;
      try {
        socket = new WebSocket(url);
      } catch {
        socket = undefined;
        retry();
        return;
      }
      const opened = socket;
      opened.onopen = () => opened.send(JSON.stringify({ token }));
      opened.onmessage = () => latest.current();
      opened.onclose = retry;
    }
    connect();
    return () => {
      clearTimeout(reconnect);
      if (socket) {
        socket.onclose = null;
        socket.onmessage = null;
        socket.close();
      }
    };
  }, [url, token]);
}
