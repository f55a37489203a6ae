// A stand-in for the browser's WebSocket: the test opens, signals and drops
// each socket the view makes, and reads what the view sent on it.
import { act } from '@testing-library/preact';
import { vi } from 'vitest';

export class FakeSocket {
  static made: FakeSocket[] = [];
  static latest(): FakeSocket {
    const socket = FakeSocket.made.at(-1);
    if (!socket) throw new Error('No socket was opened.');
    return socket;
  }

  readonly sent: string[] = [];
  closed = false;
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: string }) => void) | null = null;
  onclose: (() => void) | null = null;

  constructor(readonly url: string) {
    FakeSocket.made.push(this);
  }

  send(text: string) {
    this.sent.push(text);
  }
  close() {
    this.closed = true;
  }

  /** The server accepts the connection. */
  open() {
    act(() => this.onopen?.());
  }
  /** The server sends a frame. */
  signal(data = '{"type":"change"}') {
    act(() => this.onmessage?.({ data }));
  }
  /** The connection ends (refused, dropped, closed by the server). */
  drop() {
    act(() => this.onclose?.());
  }
}

/** Replaces the global WebSocket for the test; `useFakeTime` restores it. */
export function useFakeSockets(): typeof FakeSocket {
  FakeSocket.made = [];
  vi.stubGlobal('WebSocket', FakeSocket);
  return FakeSocket;
}
