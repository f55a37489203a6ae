import { act, screen } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { expectNoTimerLeft, elapse, useFakeTime } from '../../test/time';
import { HISTORY, record, showChat, snapshot } from './testDriver';

useFakeTime();

describe('the history reads', () => {
  it('run at once, every 10 000 ms and on every frame of the change signal', async () => {
    const chat = await showChat();
    expect(chat.reads()).toBe(1);
    expect(chat.status()).toBe('Live');
    expect(chat.texts()).toEqual(['message 1', 'message 2']);
    await elapse(9_999);
    expect(chat.reads()).toBe(1);
    await elapse(1);
    expect(chat.reads()).toBe(2);

    chat.sockets.latest().open();
    chat.sockets.latest().signal('not even JSON');
    await elapse(0);
    expect(chat.reads()).toBe(3);
  });

  it('collapse a burst of signals into the read in flight, queueing none', async () => {
    const chat = await showChat();
    const held = chat.backend.hold(HISTORY);
    const socket = chat.sockets.latest();
    socket.open();
    socket.signal();
    socket.signal();
    socket.signal();
    await elapse(0);
    expect(chat.reads()).toBe(2);
    held.release();
    await elapse(0);
    expect(chat.reads()).toBe(2);
  });

  it('are forced after an own action: the read in flight is aborted and its answer dropped', async () => {
    const chat = await showChat();
    const held = chat.backend.hold(HISTORY);
    await elapse(10_000);
    const plain = chat.backend.last(HISTORY)!;
    chat.answerHistory(snapshot([record(1), record(2), record(3, { text: 'sent', own: true })]));
    chat.type('sent');
    chat.key('Enter');
    await elapse(0);
    expect(plain.signal?.aborted).toBe(true);
    held.release({ status: 200, body: snapshot([record(9, { text: 'stale' })]) });
    await elapse(0);
    expect(chat.reads()).toBe(3);
    expect(chat.texts()).toEqual(['message 1', 'message 2', 'sent']);
  });

  it.each([
    ['a failed status', (chat: Awaited<ReturnType<typeof showChat>>) => chat.backend.failNext(HISTORY, 500)],
    ['unreadable JSON', (chat: Awaited<ReturnType<typeof showChat>>) => chat.backend.badJsonNext(HISTORY)],
    ['a list that is not a list', (chat: Awaited<ReturnType<typeof showChat>>) => chat.backend.answerNext(HISTORY, { body: { team: 'x' } })],
    ['no network', (chat: Awaited<ReturnType<typeof showChat>>) => chat.backend.answerNext(HISTORY, 'network')],
    ['a read past 7 000 ms', (chat: Awaited<ReturnType<typeof showChat>>) => chat.backend.hangNext(HISTORY)],
  ])('after %s keep the list and the flags and show "Reconnecting…"', async (_, fail) => {
    const chat = await showChat();
    fail(chat);
    await elapse(10_000);
    await elapse(7_000);
    expect(chat.status()).toBe('Reconnecting…');
    expect(chat.texts()).toEqual(['message 1', 'message 2']);
    expect(chat.inRow(1, 'Delete message')).not.toBeNull();
  });

  it('say "Loading…" until the first answer, then what the empty feed means', async () => {
    const chat = await showChat(snapshot([]));
    expect(screen.getByText('No messages yet.')).toBeTruthy();
    chat.backend.failNext(HISTORY, 503);
    await elapse(10_000);
    expect(screen.getByText('Chat could not be loaded.')).toBeTruthy();
    expect(chat.status()).toBe('Reconnecting…');
  });

  it('take a snapshot without the channel as an empty list and flags only from a JSON true', async () => {
    const chat = await showChat({ public: [record(1)], moderate: 'true', interactions: 1 });
    expect(screen.getByText('No messages yet.')).toBeTruthy();
    chat.answerHistory(snapshot([record(1)], { moderate: 'true', interactions: null }));
    await elapse(10_000);
    expect(chat.texts()).toEqual(['message 1']);
    expect(document.querySelector('.server-chat-delete, .server-chat-reply, .server-chat-heart')).toBeNull();
  });
});

describe('the change signal', () => {
  it('sends the bare token as its one frame once open', async () => {
    const chat = await showChat();
    const socket = chat.sockets.latest();
    expect(socket.url).toBe('ws://127.0.0.1:8787/ws');
    expect(socket.sent).toEqual([]);
    socket.open();
    expect(socket.sent).toEqual([JSON.stringify({ token: 'staff-token' })]);
  });

  it('opens a new socket exactly 2 500 ms after every close, without limit, while the reads keep the status', async () => {
    const chat = await showChat();
    for (let attempt = 1; attempt <= 4; attempt += 1) {
      chat.sockets.latest().drop();
      await elapse(2_499);
      expect(chat.sockets.made).toHaveLength(attempt);
      await elapse(1);
      expect(chat.sockets.made).toHaveLength(attempt + 1);
    }
    expect(chat.status()).toBe('Live');
    chat.sockets.latest().open();
    expect(chat.sockets.latest().sent).toEqual([JSON.stringify({ token: 'staff-token' })]);
  });

  it('closes its socket when the view goes', async () => {
    const chat = await showChat();
    chat.sockets.latest().open();
    await chat.leave();
    expect(chat.sockets.latest().closed).toBe(true);
  });

  it('leaves no timer behind when the view goes, a read and a reconnect pending included', async () => {
    let chat!: Awaited<ReturnType<typeof showChat>>;
    await expectNoTimerLeft(
      async () => {
        chat = await showChat();
        chat.backend.hangNext(HISTORY);
        await elapse(10_000);
        chat.sockets.latest().drop();
      },
      () => chat.leave(),
    );
    await elapse(5_000);
    expect(chat.sockets.made).toHaveLength(1);
  });
});

describe('the channels', () => {
  it('start on "Team chat"; a switch drops the whole view and starts the other afresh', async () => {
    const chat = await showChat();
    const first = chat.sockets.latest();
    chat.type('half a thought');
    expect(screen.getByRole('button', { name: 'Team chat' }).getAttribute('aria-pressed')).toBe('true');
    expect(screen.getByRole('log').getAttribute('aria-label')).toBe('Team chat');

    await chat.press('Global chat');
    expect(first.closed).toBe(true);
    expect(chat.reads('public')).toBe(1);
    expect(chat.sockets.made).toHaveLength(2);
    expect(chat.field().value).toBe('');
    expect(screen.getByRole('log').getAttribute('aria-label')).toBe('Global chat');
    expect(screen.getByRole('button', { name: 'Global chat' }).getAttribute('aria-pressed')).toBe('true');

    await chat.press('Global chat');
    expect(chat.reads('public')).toBe(1);
    expect(chat.sockets.made).toHaveLength(2);
  });

  it('let a send under way reach the backend after a switch, and drop its outcome', async () => {
    const chat = await showChat();
    const held = chat.backend.hold('POST /communication');
    chat.type('on my way');
    chat.key('Enter');
    await chat.press('Global chat');
    held.release({ status: 500 });
    await elapse(0);
    expect(chat.actions()).toEqual([{ action: 'send', channel: 'team', text: 'on my way' }]);
    expect(chat.error()).toBeNull();
    expect(chat.field().value).toBe('');
  });
});

describe('the feed', () => {
  const at = (day: number, hours: number, minutes: number) => new Date(2025, 11, day, hours, minutes).toISOString();

  it('puts a day separator above the first message and wherever the local date changes', async () => {
    const times = [at(21, 23, 58), at(21, 23, 59), at(22, 0, 1)];
    await showChat(snapshot(times.map((time, i) => record(i + 1, { time }))));
    const days = [...document.querySelectorAll('.server-chat-day time')];
    expect(days.map((day) => day.textContent)).toEqual(['21 December 2025', '22 December 2025']);
    expect(days[1].getAttribute('datetime')).toBe(times[2]);
    const time = document.querySelector('#chat-message-1 .server-chat-meta time')!;
    expect(time.textContent).toBe('21/12/2025, 23:58');
    expect(time.getAttribute('datetime')).toBe(times[0]);
  });

  it('draws a message as sent: the initial, the "Deleted" mark, the quotes and the heart count', async () => {
    const chat = await showChat(
      snapshot([
        record(1, { author: 'émile', hearts: 1234 }),
        record(2, { hidden: true, own: true }),
        record(3, { reply: { id: '1', author: 'émile', text: 'the first' } }),
        record(4, { reply: { id: '77', author: 'zoe', text: 'gone' } }),
        record(5, { replyUnavailable: true, hearted: true }),
      ]),
    );
    const row = (id: number) => document.getElementById(`chat-message-${id}`)!;
    expect(row(1).querySelector('.server-chat-avatar')!.textContent).toBe('É');
    expect(chat.heartOf(1).count).toBe('1,234');
    expect(row(2).className).toBe('server-chat-message own deleted');
    expect(row(2).querySelector('.server-chat-deleted')!.textContent).toBe('Deleted');
    expect(row(2).querySelector('.server-chat-reply')).toBeNull();
    expect(row(2).querySelector('.server-chat-delete')!.getAttribute('aria-label')).toBe('Restore message');
    expect(row(3).querySelector('button.server-chat-quote.clickable')!.getAttribute('title')).toBe('Go to original message');
    expect(row(4).querySelector('.server-chat-quote')!.tagName).toBe('DIV');
    expect(row(5).querySelector('.server-chat-quote')!.textContent).toBe('Original message unavailable');
    expect(chat.heartOf(5)).toEqual({ pressed: 'true', count: '', disabled: false });
  });

  it('jumps to the quoted message, highlights it for 1 800 ms, and a second jump restarts the time', async () => {
    const scrolled = vi.fn();
    Element.prototype.scrollIntoView = scrolled;
    await showChat(snapshot([record(1), record(2, { reply: { id: '1', author: 'ann', text: 'message 1' } })]));
    const quote = () => document.querySelector<HTMLButtonElement>('.server-chat-quote.clickable')!;
    const first = document.getElementById('chat-message-1')!;
    act(() => quote().click());
    expect(scrolled).toHaveBeenCalledWith({ block: 'center', behavior: 'smooth' });
    expect(document.activeElement).toBe(first);
    expect(first.classList.contains('highlighted')).toBe(true);
    await elapse(1_000);
    act(() => quote().click());
    await elapse(1_000);
    expect(first.classList.contains('highlighted')).toBe(true);
    await elapse(800);
    expect(first.classList.contains('highlighted')).toBe(false);
  });

  it('shows "Latest messages" while not scrolled to the end, and sticks to the bottom again once pressed', async () => {
    const chat = await showChat();
    const feed = screen.getByRole('log');
    Object.defineProperties(feed, { scrollHeight: { value: 1_000, configurable: true }, clientHeight: { value: 200 } });
    const scrollTo = async (top: number) => {
      feed.scrollTop = top;
      feed.dispatchEvent(new Event('scroll'));
      await elapse(0);
    };
    await scrollTo(753);
    expect(screen.queryByRole('button', { name: 'Latest messages' })).toBeNull();
    await scrollTo(752);
    expect(screen.getByRole('button', { name: 'Latest messages' })).toBeTruthy();

    chat.answerHistory(snapshot([record(1), record(2), record(3)]));
    await elapse(10_000);
    expect(feed.scrollTop).toBe(752);
    await chat.press('Latest messages');
    expect(feed.scrollTop).toBe(1_000);
    Object.defineProperty(feed, 'scrollHeight', { value: 1_400 });
    chat.answerHistory(snapshot([record(1), record(2), record(3), record(4)]));
    await elapse(10_000);
    expect(feed.scrollTop).toBe(1_400);
  });

  it('grows the composer field with its content up to 142 px', async () => {
    const chat = await showChat();
    for (const [content, height] of [[60, '60px'], [300, '142px']] as const) {
      Object.defineProperty(chat.field(), 'scrollHeight', { value: content, configurable: true });
      chat.type(`${content}`);
      await elapse(0);
      expect(chat.field().style.height).toBe(height);
    }
  });
});
