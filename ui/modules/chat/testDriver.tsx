// The chat's tests in a few words: records and snapshots, a backend that
// answers each channel's history, and the view driven like a user.
import { act, fireEvent, screen, within } from '@testing-library/preact';
import { fakeBackend, ok, type FakeBackend } from '../../test/fakeBackend';
import { FakeSocket, useFakeSockets } from '../../test/fakeSocket';
import { renderModule } from '../../test/renderModule';
import { elapse } from '../../test/time';
import Chat from './Chat';

export const HISTORY = 'GET /communication?channel=';
export const ACTION = 'POST /communication';

export type MessageRecord = { [member: string]: unknown };

export const record = (id: number | string, over: MessageRecord = {}): MessageRecord => ({
  id: String(id),
  time: '2025-12-21T14:05:00+01:00',
  author: 'ann',
  text: `message ${id}`,
  own: false,
  hidden: false,
  hearted: false,
  hearts: 0,
  ...over,
});

export const snapshot = (list: MessageRecord[], flags: MessageRecord = { moderate: true, interactions: true }, channel = 'team') => ({
  [channel]: list,
  ...flags,
});

export interface ChatDriver {
  backend: FakeBackend;
  sockets: typeof FakeSocket;
  /** What the next history reads of the channel answer. */
  answerHistory: (body: unknown, channel?: string) => void;
  reads: (channel?: string) => number;
  actions: () => unknown[];
  field: () => HTMLTextAreaElement;
  type: (text: string) => void;
  key: (key: string, init?: KeyboardEventInit & { keyCode?: number }) => boolean;
  sendButton: () => HTMLButtonElement;
  status: () => string;
  texts: () => string[];
  row: (id: number | string) => HTMLElement;
  inRow: (id: number | string, name: string) => HTMLButtonElement | null;
  /** The heart button's state and the count beside it ('' when none). */
  heartOf: (id: number | string) => { pressed: string | null; count: string; disabled: boolean };
  error: () => string | null;
  press: (name: string) => Promise<void>;
  /** Presses the button of that name on one message. */
  pressIn: (id: number | string, name: string) => Promise<void>;
  dialog: () => HTMLDialogElement | null;
  leave: () => Promise<void>;
}

/** Shows the chat with this team snapshot (after `setUp` has told the backend more) and lets its first read answer. */
export async function showChat(team: unknown = snapshot([record(1), record(2)]), setUp?: (backend: FakeBackend) => void): Promise<ChatDriver> {
  const backend = fakeBackend();
  const sockets = useFakeSockets();
  const answerHistory = (body: unknown, channel = 'team') => backend.answer(`${HISTORY}${channel}`, ok(body));
  answerHistory(team);
  answerHistory(snapshot([], { moderate: true, interactions: true }, 'public'), 'public');
  backend.answer(ACTION, { status: 204 });
  setUp?.(backend);
  const { unmount } = renderModule(<Chat />);
  await elapse(0);
  const field = () => screen.getByRole('textbox', { name: 'Write a message…' }) as HTMLTextAreaElement;
  const row = (id: number | string) => document.getElementById(`chat-message-${id}`)!;
  return {
    backend,
    sockets,
    answerHistory,
    reads: (channel = 'team') => backend.count(`${HISTORY}${channel}`),
    actions: () => backend.calls(ACTION).map((call) => call.body),
    field,
    type: (text) => fireEvent.input(field(), { target: { value: text } }),
    key: (key, init = {}) => fireEvent.keyDown(field(), { key, ...init }),
    sendButton: () => screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement,
    status: () => document.querySelector('.server-chat-status')!.textContent!,
    texts: () => [...document.querySelectorAll('.server-chat-text')].map((text) => text.textContent!),
    row,
    inRow: (id, name) => within(row(id)).queryByRole('button', { name }) as HTMLButtonElement | null,
    heartOf: (id) => {
      const heart = row(id).querySelector<HTMLButtonElement>('.server-chat-heart')!;
      const count = row(id).querySelector('.server-chat-heart-count')?.textContent ?? '';
      return { pressed: heart.getAttribute('aria-pressed'), count, disabled: heart.getAttribute('aria-disabled') === 'true' };
    },
    error: () => document.querySelector('.server-chat-error')?.textContent ?? null,
    press: async (name) => {
      fireEvent.click(screen.getByRole('button', { name, hidden: true }));
      await elapse(0);
    },
    pressIn: async (id, name) => {
      fireEvent.click(within(row(id)).getByRole('button', { name }));
      await elapse(0);
    },
    dialog: () => document.querySelector<HTMLDialogElement>('dialog.server-chat-moderation'),
    leave: async () => {
      act(() => unmount());
      await act(async () => {});
    },
  };
}
