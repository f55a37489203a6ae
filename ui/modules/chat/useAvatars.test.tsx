import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Reply } from '../../test/fakeBackend';
import { elapse, useFakeTime } from '../../test/time';
import { record, showChat, snapshot, type ChatDriver } from './testDriver';

useFakeTime();

const AVATAR_PATH = '/communication/avatar/';
const AVATAR = `GET ${AVATAR_PATH}`;
const jpeg: Reply = { status: 200, raw: 'jpeg bytes', contentType: 'image/jpeg' };

let made: string[];
let released: string[];
let serial = 0;
beforeEach(() => {
  made = [];
  released = [];
  vi.spyOn(URL, 'createObjectURL').mockImplementation(() => {
    made.push(`blob:${(serial += 1)}`);
    return made.at(-1)!;
  });
  // Only this test's images count: a view of the test before may still be releasing its own.
  vi.spyOn(URL, 'revokeObjectURL').mockImplementation((url: string) => void (made.includes(url) && released.push(url)));
  return () => vi.restoreAllMocks();
});

const writers = (...ids: string[]) => snapshot(ids.map((avatarId, i) => record(i + 1, { avatarId, author: `w${i}` })));
const requested = (chat: ChatDriver) => chat.backend.calls(AVATAR).map((call) => call.path.slice(AVATAR_PATH.length));
const shown = () =>
  [...document.querySelectorAll('.server-chat-avatar')].map((avatar) => avatar.querySelector('img')?.getAttribute('src') ?? avatar.textContent);

describe('the avatars', () => {
  it('load four at a time in sorted order, each distinct non-empty id once, each shown as it arrives', async () => {
    const chat = await showChat(writers('f', 'b', 'a', '', 'e', 'd', 'c', 'a', 'x y'), (backend) =>
      backend.answer(AVATAR, { ...jpeg, lateBy: 100 }),
    );
    expect(requested(chat)).toEqual(['a', 'b', 'c', 'd']);
    expect(chat.backend.calls(AVATAR)[0].headers.Authorization).toBe('Bearer staff-token');
    await elapse(100);
    expect(requested(chat)).toEqual(['a', 'b', 'c', 'd', 'e', 'f', 'x%20y']);
    expect(shown().slice(0, 4)).toEqual(['W', made[1], made[0], 'W']);
  });

  it('take only a success typed exactly image/jpeg; otherwise the initial stays', async () => {
    const cases: Array<[string, Reply]> = [
      ['jpeg', jpeg],
      ['png', { status: 200, raw: 'png', contentType: 'image/png' }],
      ['params', { status: 200, raw: 'x', contentType: 'image/jpeg; charset=binary' }],
      ['missing', { status: 404, raw: 'x', contentType: 'image/jpeg' }],
      ['down', 'network'],
    ];
    await showChat(writers(...cases.map(([id]) => id)), (backend) => {
      for (const [id, reply] of cases) backend.answer(`${AVATAR}${id}`, reply);
    });
    expect(shown()).toEqual([made[0], 'W', 'W', 'W', 'W']);
  });

  it('are fetched again only when the set of ids changes, releasing every image held, and all of them when the view goes', async () => {
    const chat = await showChat(writers('a', 'b'), (backend) => backend.answer(AVATAR, jpeg));
    chat.answerHistory(writers('b', 'a', 'a', ''));
    chat.sockets.latest().open();
    chat.sockets.latest().signal();
    await elapse(0);
    expect(chat.reads()).toBe(2);
    expect(requested(chat)).toEqual(['a', 'b']);
    expect(released).toEqual([]);

    chat.answerHistory(writers('a', 'c'));
    await elapse(10_000);
    expect(requested(chat)).toEqual(['a', 'b', 'a', 'c']);
    expect(released).toEqual(made.slice(0, 2));
    await chat.leave();
    expect(released).toEqual(made);
  });
});
