import { act, fireEvent, screen } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBackend, type FakeBackend } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../test/time';
import Security, { REVOKE_OTHERS_QUESTION } from './Security';

const SESSIONS = 'GET /auth/sessions';
const AUDIT = 'GET /auth/audit';
const CREATED = '2026-03-04T05:06:07Z';

const session = (id: string, device_name = `device ${id}`) => ({ id, device_name, created_at: CREATED });
const sessionsAnswer = (...ids: string[]) => ({ body: { sessions: ids.map((id) => session(id)), currentSession: 's1' } });
const eventsAnswer = (...actions: string[]) => ({
  body: { events: actions.map((action, i) => ({ id: String(i), created_at: CREATED, action })) },
});

let backend: FakeBackend;
let answerQuestion: ReturnType<typeof vi.fn>;
useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
  backend.answer(SESSIONS, sessionsAnswer('s1', 's2', 's3'));
  backend.answer(AUDIT, eventsAnswer('Signed in'));
  answerQuestion = vi.fn(() => true);
  vi.stubGlobal('confirm', answerQuestion);
});

async function showPanel(token = 'tok-1') {
  const drawn = renderModule(<Security staff />, { token });
  await elapse(0);
  return drawn;
}

const text = () => document.querySelector('.security-module')!.textContent;
const alertText = () => screen.queryByRole('alert')?.textContent ?? null;
const revokeOthersButton = () => screen.getByRole('button', { name: 'Revoke other sessions' }) as HTMLButtonElement;
const revokeButtons = () => screen.queryAllByRole('button', { name: 'Revoke' }) as HTMLButtonElement[];
const sessionLines = () => [...document.querySelectorAll('.security-session')].map((tile) => tile.textContent);
const unavailableCount = () => [...document.querySelectorAll('.security-note')].filter((p) => p.textContent === 'Unavailable').length;
const local = new Date(CREATED).toLocaleString();

describe('the panel', () => {
  it('shows the fixed tiles and each session as current or active', async () => {
    await showPanel();
    expect(text()).toContain('Live account sessions · Core API');
    expect(text()).toContain('PasswordPassword change not available yet');
    expect(text()).toContain('2FANot configured · implementation pending');
    expect(sessionLines()).toEqual([`device s1${local} · Current`, `device s2${local} · ActiveRevoke`, `device s3${local} · ActiveRevoke`]);
    expect(text()).toContain(`${local} · Signed in`);
    expect(revokeOthersButton().disabled).toBe(false);
  });

  it('with only the current session offers no revocation', async () => {
    backend.answer(SESSIONS, sessionsAnswer('s1'));
    await showPanel();
    expect([revokeOthersButton().disabled, revokeButtons().length]).toEqual([true, 0]);
  });

  it.each([
    ['an empty history', eventsAnswer(), 'No events'],
    ['a history that is not a list', { body: { events: 'x' } }, 'Unavailable'],
  ])('with %s shows "%s"', async (_, answer, shown) => {
    backend.answer(AUDIT, answer);
    await showPanel();
    expect(document.querySelector('.security-module > p.security-note:last-child')?.textContent).toBe(shown);
  });

  it('shows both lists unavailable until the first answer', async () => {
    backend.hangNext(SESSIONS);
    await showPanel();
    expect(unavailableCount()).toBe(2);
  });
});

describe('reading', () => {
  it.each([
    ['the sessions', SESSIONS, 'Error: HTTP 500'],
    ['the history', AUDIT, 'Error: HTTP 500'],
  ])('a failure of %s alone leaves both lists unavailable', async (_, route, alert) => {
    backend.failNext(route, 500);
    await showPanel();
    expect([alertText(), unavailableCount(), revokeOthersButton().disabled]).toEqual([alert, 2, true]);
  });

  it('a later successful read restores the lists and clears the alert', async () => {
    await showPanel();
    backend.failNext(AUDIT, 401);
    await elapse(10_000);
    expect([alertText(), sessionLines()]).toEqual(['Error: HTTP 401', []]);
    await elapse(10_000);
    expect([alertText(), sessionLines().length]).toEqual([null, 3]);
  });

  it('reads both calls every 10 s with the token, and afresh when the token changes', async () => {
    const { rerender } = await showPanel();
    await elapse(10_000);
    expect([backend.count(SESSIONS), backend.count(AUDIT)]).toEqual([2, 2]);
    rerender(<Security staff />, { token: 'tok-2' });
    await elapse(0);
    expect(backend.count(SESSIONS)).toBe(3);
    expect(backend.last(AUDIT)?.headers.Authorization).toBe('Bearer tok-2');
  });

  it('drops an answer that comes after the panel has gone, and leaves no timer', async () => {
    // The read in flight is not aborted: its time limit goes once its answer has come.
    const held = backend.hold(SESSIONS);
    let unmount = () => {};
    await expectNoTimerLeft(
      async () => ({ unmount } = await showPanel()),
      async () => {
        act(() => unmount());
        held.release();
        await elapse(0);
      },
    );
    expect(backend.count(SESSIONS)).toBe(1);
  });
});

describe('revoking', () => {
  it('revokes another session at once and reads again after a 204', async () => {
    await showPanel();
    backend.answer('DELETE /auth/sessions/s2', { status: 204 });
    backend.answer(SESSIONS, sessionsAnswer('s1', 's3'));
    fireEvent.click(revokeButtons()[0]);
    await elapse(0);
    expect(answerQuestion).not.toHaveBeenCalled();
    expect(backend.count('DELETE /auth/sessions/s2')).toBe(1);
    expect([backend.count(SESSIONS), sessionLines().length]).toEqual([2, 2]);
  });

  it('sends the id as received, not encoded', async () => {
    backend.answer(SESSIONS, { body: { sessions: [session('s1'), session('x%2Fy')], currentSession: 's1' } });
    await showPanel();
    fireEvent.click(revokeButtons()[0]);
    await elapse(0);
    expect(backend.calls().some((call) => call.method === 'DELETE' && call.path === '/auth/sessions/x%2Fy')).toBe(true);
  });

  it.each([
    [true, 1],
    [false, 0],
  ])('asks before revoking the others; answered %s it sends %i requests', async (yes, sent) => {
    answerQuestion.mockReturnValue(yes);
    backend.answer('DELETE /auth/sessions/others', { status: 204 });
    await showPanel();
    fireEvent.click(revokeOthersButton());
    await elapse(0);
    expect(answerQuestion).toHaveBeenCalledWith(REVOKE_OTHERS_QUESTION);
    expect(backend.count('DELETE /auth/sessions/others')).toBe(sent);
  });

  it('is busy while a revocation runs, and a failure keeps the lists', async () => {
    await showPanel();
    const held = backend.hold('DELETE /auth/sessions/s3');
    fireEvent.click(revokeButtons()[1]);
    await elapse(0);
    expect([revokeOthersButton().disabled, ...revokeButtons().map((button) => button.disabled)]).toEqual([true, true, true]);
    held.release({ status: 403 });
    await elapse(0);
    expect([alertText(), sessionLines().length, revokeOthersButton().disabled]).toEqual(['Error: HTTP 403', 3, false]);
  });
});
