import { act, fireEvent, screen } from '@testing-library/preact';
import { afterEach, describe, expect, it } from 'vitest';
import { fakeBackend, ok, type Reply } from '../../../test/fakeBackend';
import { renderModule } from '../../../test/renderModule';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../../test/time';
import { serverRequest } from '../serversApi';
import { forgetCommands } from './commandHistory';
import type { ConsoleWindow } from './consoleApi';
import { OpenPlayerContext } from '../../../core/frame/openPlayer';
import { ServerConsole } from './ServerConsole';

useFakeTime();
afterEach(forgetCommands);

const CONSOLE = '/staff/game/servers/eclair/console';
const COMMANDS = `POST ${CONSOLE}/commands`;

const win = (fields: Partial<ConsoleWindow> & { output: string }): ConsoleWindow => ({
  stream: 's1',
  start: 0,
  end: fields.output.length + (fields.start ?? 0),
  oldest: 0,
  connected: true,
  canSend: true,
  ...fields,
});

interface Options {
  allowed?: boolean;
  operator?: boolean;
  fullConsole?: boolean;
  preview?: string;
}

/** The panel over a backend whose live reads answer `reads` in turn, the last one again after. */
function showConsole(reads: Array<ConsoleWindow | Reply>, { allowed = true, operator = true, fullConsole = true, preview = '' }: Options = {}) {
  const backend = fakeBackend();
  let next = 0;
  backend.answer(`GET ${CONSOLE}`, () => {
    const read = reads[Math.min(next, reads.length - 1)];
    next += 1;
    return typeof read === 'object' && 'stream' in read ? ok(read) : (read as Reply);
  });
  const view = renderModule(
    <ServerConsole token="t" serverKey="eclair" allowed={allowed} operator={operator} fullConsole={fullConsole} request={serverRequest} preview={preview} />,
  );
  const area = () => screen.queryByRole('log', { name: 'Minecraft console output' });
  const field = () => screen.getByRole('textbox', { name: 'Minecraft console command' }) as HTMLInputElement;
  const send = () => screen.getByRole('button', { name: 'Send' }) as HTMLButtonElement;
  return {
    backend,
    view,
    shown: () => area()?.textContent ?? '',
    area,
    badge: () => {
      const badge = view.container.querySelector('.infra-status');
      return badge && `${badge.textContent} (${badge.getAttribute('data-state')})`;
    },
    alerts: () => screen.queryAllByRole('alert').map((alert) => alert.textContent),
    status: () => view.container.querySelector('.infra-command-status')?.textContent,
    hint: () => view.container.querySelector('.infra-command small')?.textContent,
    earlier: () => screen.getByRole('button', { name: 'Load earlier output' }) as HTMLButtonElement,
    follow: () => screen.getByRole('checkbox', { name: 'Follow output' }) as HTMLInputElement,
    field,
    send,
    type: (text: string) => fireEvent.input(field(), { target: { value: text } }),
    submit: () => fireEvent.submit(field().form!),
    key: (key: string) => fireEvent.keyDown(field(), { key }),
    readQueries: () => backend.calls(`GET ${CONSOLE}`).filter((call) => !call.path.includes('before')).map((call) => call.path.slice(CONSOLE.length)),
  };
}

describe('live reading', () => {
  it.each<[string, ConsoleWindow, ConsoleWindow, string, string]>([
    ['a continuation on the stream is appended', win({ output: 'a\n' }), win({ start: 2, output: 'b\n' }), 'a\nb\n', '?stream=s1&after=4'],
    ['another stream replaces', win({ output: 'a\n' }), win({ stream: 's2', start: 40, output: 'b\n' }), 'b\n', '?stream=s2&after=42'],
    ['a gap on the stream replaces', win({ output: 'a\n' }), win({ start: 7, output: 'b\n' }), 'b\n', '?stream=s1&after=9'],
    ['an empty continuation keeps the output', win({ output: 'a\n' }), win({ start: 2, output: '' }), 'a\n', '?stream=s1&after=2'],
  ])('%s', async (_case, first, second, shown, nextQuery) => {
    const ui = showConsole([first, second]);
    await elapse(0);
    expect(ui.readQueries()).toEqual(['']);
    await elapse(1_200);
    expect(ui.shown()).toBe(shown);
    await elapse(1_200);
    expect(ui.readQueries()).toEqual(['', `?stream=s1&after=${first.end}`, nextQuery]);
  });

  it('an answer without a stream drops the cursor and falls back to the preview with its note', async () => {
    const ui = showConsole([win({ output: 'a\n' }), win({ stream: null, output: '' })], { preview: 'last report' });
    expect(ui.badge()).toBe('Connecting (offline)');
    expect(ui.shown()).toBe('last report');
    await elapse(0);
    expect(ui.shown()).toBe('a\n');
    expect(ui.badge()).toBe('Live (online)');
    expect(screen.queryByText('Showing the last report from Bridge.')).toBeNull();
    await elapse(1_200);
    expect(ui.shown()).toBe('last report');
    expect(screen.getByText('Showing the last report from Bridge.')).toBeTruthy();
    await elapse(1_200);
    expect(ui.readQueries().at(-1)).toBe('');
  });

  it.each<[string, Reply, string]>([
    ['the error text', { status: 503, body: { error: 'Agent asleep' } }, 'Agent asleep'],
    ['a failed status without one', { status: 500, body: {} }, 'Server request failed'],
  ])('a failure shows %s, keeps the output and the cursor, disables the form; the next success clears it', async (_case, failure, text) => {
    const ui = showConsole([win({ output: 'a\n' }), failure, win({ start: 2, output: 'b\n' })]);
    await elapse(0);
    ui.type('list');
    await elapse(1_200);
    expect(ui.alerts()).toEqual([text]);
    expect(ui.badge()).toBe('Disconnected (offline)');
    expect(ui.shown()).toBe('a\n');
    expect([ui.field().disabled, ui.send().disabled]).toEqual([true, true]);
    await elapse(1_200);
    expect(ui.alerts()).toEqual([]);
    expect(ui.shown()).toBe('a\n' + 'b\n');
  });

  it('skips a tick while a read runs, and leaving aborts the read and stops every timer', async () => {
    let ui!: ReturnType<typeof showConsole>;
    await expectNoTimerLeft(
      async () => {
        ui = showConsole([win({ output: 'a\n' })]);
        await elapse(0);
        ui.backend.hold(`GET ${CONSOLE}`);
        await elapse(1_200);
        await elapse(3_600);
        expect(ui.backend.calls().map((call) => call.path)).toEqual([CONSOLE, `${CONSOLE}?stream=s1&after=2`]);
      },
      async () => {
        act(() => ui.view.unmount());
        await elapse(8_000);
      },
    );
    expect(ui.backend.calls()).toHaveLength(2);
    expect(ui.backend.last()?.signal?.aborted).toBe(true);
  });

  it('without reading allowed shows only the permission line and asks nothing', async () => {
    const ui = showConsole([win({ output: 'a\n' })], { allowed: false });
    await elapse(2_400);
    expect(ui.view.container.textContent?.trim()).toBe('Server consoleLog access requires the logs.read permission.');
    expect(ui.backend.count()).toBe(0);
  });

  it('a tick joining the last block adds its lines there and touches nothing else held', async () => {
    const many = (from: number, count: number) =>
      Array.from({ length: count }, (_, index) => `[10:00:00] [Server thread/${index % 4 ? 'INFO' : 'WARN'}]: line ${from + index}\n`).join('');
    const full = win({ output: many(0, 600) });
    const joining = win({ start: full.end, output: many(600, 20) });
    const ui = showConsole([full, joining, win({ start: joining.end, output: many(620, 20) })]);
    await elapse(1_200);
    const blocks = () => [...ui.area()!.querySelectorAll('.infra-console-chunk')];
    const before = blocks();
    const records: MutationRecord[] = [];
    const observer = new MutationObserver((seen) => records.push(...seen));
    observer.observe(ui.area()!, { subtree: true, childList: true, characterData: true, attributes: true });
    await elapse(1_200);
    records.push(...observer.takeRecords());
    observer.disconnect();
    expect(blocks()).toEqual(before);
    expect(records.length).toBeGreaterThan(0);
    expect(records.filter((record) => record.target !== before[1] || record.removedNodes.length > 0)).toEqual([]);
    expect(ui.shown().split('\n').slice(-3)).toEqual([expect.stringMatching(/line 638$/), expect.stringMatching(/line 639$/), '']);
  });
});

describe('earlier output', () => {
  const held = win({ start: 100, oldest: 40, output: 'c\n' });

  it('is put in front, with following off, and the button stays enabled until the oldest is reached', async () => {
    const ui = showConsole([held, win({ start: 102, output: '' })]);
    await elapse(0);
    expect(ui.follow().checked).toBe(true);
    ui.backend.answerNext(`GET ${CONSOLE}?stream=s1&before=100`, ok(win({ start: 40, end: 100, oldest: 40, output: 'a\nb\n' })));
    fireEvent.click(ui.earlier());
    expect(ui.earlier().disabled).toBe(true);
    await elapse(0);
    expect(ui.shown()).toBe('a\nb\nc\n');
    expect(ui.follow().checked).toBe(false);
    expect(ui.earlier().disabled).toBe(true);
    expect(screen.getByText('Earlier output has reached the retention limit.')).toBeTruthy();
  });

  it.each<[string, ConsoleWindow]>([
    ['empty output', win({ start: 100, end: 100, output: '' })],
    ['another stream', win({ stream: 's2', start: 40, end: 100, output: 'x\n' })],
    ['an end other than the held start', win({ start: 40, end: 99, output: 'x\n' })],
  ])('an answer with %s changes nothing, not even following', async (_case, answer) => {
    const ui = showConsole([held, win({ start: 102, output: '' })]);
    await elapse(0);
    ui.backend.answerNext(`GET ${CONSOLE}?stream=s1&before=100`, ok(answer));
    fireEvent.click(ui.earlier());
    await elapse(0);
    expect(ui.shown()).toBe('c\n');
    expect(ui.follow().checked).toBe(true);
    expect(ui.earlier().disabled).toBe(false);
  });

  it('is dropped when a live answer replaced the window meanwhile', async () => {
    const ui = showConsole([held, win({ start: 102, output: '' })]);
    await elapse(0);
    const earlier = ui.backend.hold(`GET ${CONSOLE}?stream=s1&before=100`);
    fireEvent.click(ui.earlier());
    ui.backend.answerNext(`GET ${CONSOLE}?stream=s1&after=102`, ok(win({ stream: 's2', start: 0, output: 'new\n' })));
    await elapse(1_200);
    earlier.release(ok(win({ start: 40, end: 100, output: 'a\n' })));
    await elapse(0);
    expect(ui.shown()).toBe('new\n');
  });

  it.each<[string, Partial<ConsoleWindow>]>([
    ['the start is the oldest', { start: 40, oldest: 40 }],
    ['the start is before the oldest', { start: 30, oldest: 40 }],
  ])('is disabled when %s', async (_case, fields) => {
    const ui = showConsole([win({ ...fields, output: 'c\n' })]);
    expect(ui.earlier().disabled).toBe(true);
    await elapse(0);
    expect(ui.earlier().disabled).toBe(true);
  });

  it('a failed earlier read shows its text, or its own when it has none', async () => {
    const ui = showConsole([held, win({ start: 102, output: '' })]);
    await elapse(0);
    ui.backend.failNext(`GET ${CONSOLE}?stream=s1&before=100`, 500, { error: '' });
    fireEvent.click(ui.earlier());
    await elapse(0);
    expect(ui.alerts()).toEqual(['Server request failed']);
    await elapse(1_200);
    expect(ui.alerts()).toEqual([]);
  });
});

describe('following', () => {
  it('turns off when the user scrolls more than 32 px up; ticking it again scrolls to the bottom', async () => {
    const ui = showConsole([win({ output: 'a\n' })]);
    await elapse(0);
    const area = ui.area()!;
    Object.defineProperty(area, 'scrollHeight', { configurable: true, value: 1_000 });
    Object.defineProperty(area, 'clientHeight', { configurable: true, value: 400 });
    area.scrollTop = 568;
    fireEvent.scroll(area);
    expect(ui.follow().checked).toBe(true);
    area.scrollTop = 567;
    fireEvent.scroll(area);
    expect(ui.follow().checked).toBe(false);
    fireEvent.click(ui.follow());
    await elapse(0);
    expect(area.scrollTop).toBe(1_000);
  });
});

describe('the command form', () => {
  it.each<[string, ConsoleWindow, string, boolean, boolean, string]>([
    ['live with the bridge', win({ output: '' }), 'say hi', false, false, 'Enter a Minecraft command. Example: say Test'],
    ['blank text', win({ output: '' }), '   ', false, true, 'Enter a Minecraft command. Example: say Test'],
    ['live without the bridge', win({ output: '', canSend: false }), 'say hi', true, true, 'Live output is connected. Waiting for the Minecraft command bridge.'],
    ['not connected', win({ output: '', connected: false }), 'say hi', true, true, 'Enter a Minecraft command. Example: say Test'],
  ])('%s: field disabled %s… ', async (_case, window, text, fieldOff, sendOff, hint) => {
    const ui = showConsole([window]);
    await elapse(0);
    ui.type(text);
    expect([ui.field().disabled, ui.send().disabled, ui.hint()]).toEqual([fieldOff, sendOff, hint]);
  });

  it('names the say command when the instance has no full console, and is absent for a non-operator', async () => {
    const ui = showConsole([win({ output: '' })], { fullConsole: false });
    await elapse(0);
    expect(ui.hint()).toBe('Use say followed by the message to send to everyone on this server.');
    ui.view.unmount();
    showConsole([win({ output: 'a\n' })], { operator: false });
    await elapse(0);
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(screen.getByRole('log').textContent).toBe('a\n');
  });

  it.each<[string, Reply[], string]>([
    ['sent', [ok({ status: 'pending' }), ok({ status: 'sent' })], 'Minecraft executed the command.'],
    ['failed', [ok({ status: 'failed' })], 'Minecraft rejected the command. See the console output.'],
    ['another word', [ok({ status: 'queued' })], 'Minecraft did not confirm the command.'],
    ['a failed read', [{ status: 502, body: { error: 'Bridge gone' } }], 'Bridge gone'],
    ['a failed read without text', [{ status: 502, body: {} }], 'Server request failed'],
  ])('sends the text as typed and tracks it every second to %s', async (_case, states, outcome) => {
    const ui = showConsole([win({ output: '' })]);
    ui.backend.answerNext(COMMANDS, ok({ id: 'c7' }));
    ui.backend.answerNext(`GET ${CONSOLE}/commands/c7`, ...states);
    await elapse(0);
    ui.type('  say hi  ');
    ui.submit();
    await elapse(0);
    expect(ui.backend.last(COMMANDS)?.body).toEqual({ command: '  say hi  ' });
    expect(ui.field().value).toBe('');
    expect(ui.status()).toBe(states.length > 1 ? 'Waiting for Minecraft…' : outcome);
    ui.type('list');
    await elapse(1_000);
    expect(ui.status()).toBe(outcome);
    expect(ui.send().disabled).toBe(false);
    expect(ui.backend.count(`GET ${CONSOLE}/commands/c7`)).toBe(states.length);
  });

  it('keeps Send disabled while the command is pending', async () => {
    const ui = showConsole([win({ output: '' })]);
    ui.backend.answerNext(COMMANDS, ok({ id: 'c1' }));
    ui.backend.answer(`GET ${CONSOLE}/commands/c1`, ok({ status: 'pending' }));
    await elapse(0);
    ui.type('list');
    ui.submit();
    await elapse(0);
    ui.type('list');
    await elapse(5_000);
    expect(ui.status()).toBe('Waiting for Minecraft…');
    expect(ui.send().disabled).toBe(true);
  });

  it.each<[string, Reply, string]>([
    ['its error', { status: 409, body: { error: 'The server does not take commands now.' } }, 'The server does not take commands now.'],
    ['the network', 'network', 'Failed to fetch'],
  ])('a failed send shows %s and keeps the text', async (_case, reply, text) => {
    const ui = showConsole([win({ output: '' })]);
    ui.backend.answerNext(COMMANDS, reply);
    await elapse(0);
    ui.type('say hi');
    ui.submit();
    await elapse(0);
    expect([ui.status(), ui.field().value]).toEqual([text, 'say hi']);
  });

  it('Up and Down walk the commands sent to this instance, back to the draft', async () => {
    const ui = showConsole([win({ output: '' })]);
    ui.backend.answer(COMMANDS, ok({ id: 'c1' }));
    ui.backend.answer(`GET ${CONSOLE}/commands/c1`, ok({ status: 'sent' }));
    await elapse(0);
    for (const command of ['list', 'say one']) {
      ui.type(command);
      ui.submit();
      await elapse(1_000);
    }
    ui.type('dra');
    const walked = ['ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown', 'ArrowDown'].map((key) => {
      ui.key(key);
      return ui.field().value;
    });
    expect(walked).toEqual(['say one', 'list', 'list', 'say one', 'dra', 'dra']);
  });
});

describe('find, colours and player names', () => {
  const lines = [
    '[10:00:00] [Server thread/INFO]: §aLiv§r joined the game',
    '[10:00:01] [Server thread/WARN]: Can\'t keep up!',
    '[10:00:02] [Server thread/INFO]: <Liv> keep it up',
    '',
  ].join('\n');

  it('Ctrl+F finds in everything held, steps with Enter and Shift+Enter around, and Escape gives the focus back', async () => {
    const ui = showConsole([win({ output: lines }), win({ start: lines.length, output: 'keep going\n' })]);
    await elapse(1_200);
    ui.area()!.focus();
    fireEvent.keyDown(ui.area()!, { key: 'f', ctrlKey: true });
    const field = screen.getByRole('searchbox', { name: 'Find in console output' });
    expect(document.activeElement).toBe(field);
    fireEvent.input(field, { target: { value: 'KEEP' } });
    const count = () => ui.view.container.querySelector('.infra-console-find-count')?.textContent;
    const marked = () => ui.view.container.querySelector('.infra-live-lines mark')?.textContent;
    expect([count(), marked()]).toEqual(['1 of 3', 'keep']);
    fireEvent.keyDown(field, { key: 'Enter', shiftKey: true });
    expect(count()).toBe('3 of 3');
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(count()).toBe('1 of 3');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Regular expression' }));
    fireEvent.input(field, { target: { value: 'keep (it|going)' } });
    expect(count()).toBe('1 of 2');
    fireEvent.input(field, { target: { value: '[' } });
    expect(count()).toBe('Not a valid pattern');
    fireEvent.keyDown(field, { key: 'Escape' });
    expect(screen.queryByRole('search')).toBeNull();
    expect(document.activeElement).toBe(ui.area());
    const withoutTimes = (text: string) => text.replace(/^\[\d\d:\d\d:\d\d\]/gm, '[time]');
    expect(withoutTimes(ui.shown())).toBe(withoutTimes(lines.replace(/§./g, '') + 'keep going\n'));
  });

  it('shows a warning in its colour with the tag in bold, and a player name opens the player', async () => {
    const opened: string[] = [];
    const backend = fakeBackend();
    backend.answer(`GET ${CONSOLE}`, ok(win({ output: lines })));
    renderModule(
      <OpenPlayerContext.Provider value={(name) => opened.push(name)}>
        <ServerConsole token="t" serverKey="eclair" allowed operator={false} fullConsole request={serverRequest} preview="" />
      </OpenPlayerContext.Provider>,
    );
    await elapse(0);
    const warning = document.querySelector('.infra-console-warn')!;
    expect(warning.textContent).toMatch(/^\[\d\d:\d\d:\d\d\] \[Server thread\/WARN\]: Can't keep up!$/);
    expect(warning.querySelector('b')?.textContent).toBe('[Server thread/WARN]');
    expect(document.querySelector('.infra-mc-a')?.textContent).toBe('Liv');
    const links = screen.getAllByRole('button', { name: 'Liv' });
    expect(links).toHaveLength(2);
    fireEvent.click(links[1]);
    expect(opened).toEqual(['Liv']);
  });
});
