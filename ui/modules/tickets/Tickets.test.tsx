import { fireEvent, screen, within } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBackend, ok, type FakeBackend } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, useFakeTime } from '../../test/time';
import Tickets from './Tickets';

const LIST = 'GET /cases/tickets';
const ACT = 'POST /cases/tickets';

const ticket = (id: string, extra: object = {}) => ({
  id,
  subject: 'Lost items after the restart',
  player: 'Tamsin',
  status: 'OPEN',
  priority: 'NORMAL',
  ...extra,
});

const tickets = [
  ticket('T-1'),
  ticket('T-2', { subject: 'Ban appeal', player: 'Orrin', status: 'CLOSED', punishment: '#1042' }),
  ticket('T-3', { subject: 'Payment not received', player: 'Ysolde', status: 'WAITING FOR PLAYER', priority: 'HIGH' }),
];

/** The platform's reader, answering at once: happy-dom's own waits on timers of its window, which fake time does not move. */
class InstantFileReader {
  result: string | null = null;
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
  readAsDataURL(file: File) {
    this.result = `data:${file.type};base64,${btoa(String(file.size))}`;
    queueMicrotask(() => this.onload?.());
  }
}

let backend: FakeBackend;
useFakeTime();
beforeEach(() => {
  vi.stubGlobal('FileReader', InstantFileReader);
  backend = fakeBackend();
  backend.answer(LIST, ok({ items: tickets }));
});

async function show(username = 'support') {
  renderModule(<Tickets staff />, { permissions: ['staff.access', 'tickets.manage'], username });
  await elapse(0);
  return {
    ids: () => [...document.querySelectorAll('.tk-item')].map((entry) => entry.firstElementChild!.textContent),
    select: async (id: string) => {
      fireEvent.click([...document.querySelectorAll('.tk-item')].find((entry) => entry.textContent!.startsWith(id))!);
      await elapse(0);
    },
    type: (text: string) => fireEvent.input(screen.getByPlaceholderText('Write a message...'), { target: { value: text } }),
    submit: () => screen.getByRole('button', { name: 'Submit' }) as HTMLButtonElement,
    press: async (name: string) => {
      fireEvent.click(screen.getByRole('button', { name }));
      await elapse(0);
    },
    attach: async (size: number, name = 'shot.png') => {
      const input = screen.getByLabelText('Attach a picture') as HTMLInputElement;
      Object.defineProperty(input, 'files', { value: [new File([new Uint8Array(size)], name, { type: 'image/png' })], configurable: true });
      fireEvent.change(input);
      await elapse(0);
    },
    alert: () => screen.queryByRole('alert')?.textContent ?? null,
  };
}

describe('the ticket list', () => {
  it('reads "Loading…" until the first list, then one entry a ticket, or "No tickets yet"', async () => {
    const held = backend.hold(LIST);
    renderModule(<Tickets staff />, { permissions: ['staff.access'] });
    await elapse(0);
    expect(screen.getByRole('status').textContent).toBe('Loading…');
    held.release(ok({ items: [] }));
    await elapse(0);
    expect(screen.getByText('No tickets yet')).toBeTruthy();
  });

  it('draws each entry in three lines', async () => {
    await show();
    const lines = [...document.querySelector('.tk-item')!.children].map((line) => line.textContent);
    expect(lines).toEqual(['T-1 · Tamsin', 'Lost items after the restart', 'OPEN · NORMAL']);
  });

  it.each([
    ['', 'ALL', ['T-1', 'T-2', 'T-3']],
    ['', 'CLOSED', ['T-2']],
    ['BAN', 'ALL', ['T-2']],
    ['restart tam', 'ALL', ['T-1']],
    ['t-3 pay', 'ALL', ['T-3']],
    ['ysolde', 'OPEN', []],
    ['orrin', 'CLOSED', ['T-2']],
  ])('search %j with status %s lists %j', async (search, status, expected) => {
    const ui = await show();
    fireEvent.input(screen.getByPlaceholderText('Search tickets'), { target: { value: search } });
    fireEvent.change(screen.getByLabelText('Status filter'), { target: { value: status } });
    await elapse(0);
    expect(ui.ids()).toEqual(expected.map((id) => expect.stringMatching(new RegExp(`^${id} `))));
  });
});

describe('the ticket detail', () => {
  it('shows the ticket, its conversation with internal marks and pictures, and its history collapsed', async () => {
    backend.answer(
      LIST,
      ok({
        items: [
          ticket('T-2', {
            status: 'WAITING FOR SUPPORT',
            punishment: '#1042',
            messages: [
              { author: 'Orrin', at: '09:12', text: 'Please\nlook again', attachment: 'data:image/png;base64,iVBORw0KGgo=', filename: 'ban.png' },
              { author: 'support', at: '09:30', text: 'Checked.', internal: true, attachment: 'javascript:alert(1)', filename: 'evil.png' },
            ],
            audit: ['09:30 · support · replied'],
          }),
        ],
      }),
    );
    const ui = await show();
    await ui.select('T-2');
    const detail = document.querySelector('.tk-detail') as HTMLElement;
    expect(within(detail).getByRole('heading').textContent).toBe('Lost items after the restart');
    expect(detail.querySelector('p.case-small')!.textContent).toBe('T-2 · WAITING FOR SUPPORT · #1042');
    expect(within(detail).getByText(/^Assigned:/).textContent).toBe('Assigned: Nobody');
    const messages = [...detail.querySelectorAll('.tk-message')];
    expect(messages.map((message) => message.firstElementChild!.textContent)).toEqual(['Orrin · 09:12', 'support · 09:30 · INTERNAL']);
    expect(messages[0].querySelector('.case-text')!.textContent).toBe('Please\nlook again');
    const link = within(detail).getByRole('link', { name: 'ban.png' });
    expect([link.getAttribute('href'), link.getAttribute('download')]).toEqual(['data:image/png;base64,iVBORw0KGgo=', 'ban.png']);
    expect(within(detail).queryByRole('link', { name: 'evil.png' })).toBeNull();
    expect(within(detail).getByText('evil.png').tagName).toBe('SPAN');
    const history = detail.querySelector('details')!;
    expect([history.open, history.querySelector('summary')!.textContent, history.querySelector('li')!.textContent]).toEqual([
      false,
      'Audit history',
      '09:30 · support · replied',
    ]);
  });

  it('sends a status or a priority at once, and a claim in the signed-in name', async () => {
    const ui = await show('quill');
    await ui.select('T-3');
    backend.answer(ACT, ok(ticket('T-3')));
    fireEvent.change(screen.getByLabelText('Status'), { target: { value: 'RESOLVED' } });
    await elapse(0);
    fireEvent.change(screen.getByLabelText('Priority'), { target: { value: 'URGENT' } });
    await elapse(0);
    await ui.press('Claim');
    expect(backend.calls(ACT).map((call) => call.body)).toEqual([
      { id: 'T-3', action: 'status', status: 'RESOLVED' },
      { id: 'T-3', action: 'priority', priority: 'URGENT' },
      { id: 'T-3', action: 'claim', assigned: 'quill', status: 'IN PROGRESS' },
    ]);
    expect(backend.calls(ACT).map((call) => Object.keys(call.body as object))).toEqual([
      ['id', 'action', 'status'],
      ['id', 'action', 'priority'],
      ['id', 'action', 'assigned', 'status'],
    ]);
    expect(ui.ids()[0]).toMatch(/^T-3 /);
  });
});

describe('the composer', () => {
  it('is missing on a closed ticket, and hides when a poll closes the ticket, keeping its draft', async () => {
    const ui = await show();
    await ui.select('T-2');
    expect(screen.queryByPlaceholderText('Write a message...')).toBeNull();
    await ui.select('T-1');
    ui.type('Half written');
    backend.answer(LIST, ok({ items: [ticket('T-1', { status: 'CLOSED' })] }));
    await elapse(5_000);
    expect(screen.queryByPlaceholderText('Write a message...')).toBeNull();
    backend.answer(LIST, ok({ items: [ticket('T-1')] }));
    await elapse(5_000);
    expect((screen.getByPlaceholderText('Write a message...') as HTMLTextAreaElement).value).toBe('Half written');
  });

  it.each([
    ['', true],
    ['   \n ', true],
    [' hello ', false],
  ])('with the text %j has Submit disabled: %s', async (text, disabled) => {
    const ui = await show();
    await ui.select('T-1');
    ui.type(text);
    await elapse(0);
    expect(ui.submit().disabled).toBe(disabled);
  });

  it('sends the text as typed with the note flag, empties on success and keeps everything on failure', async () => {
    const ui = await show();
    await ui.select('T-1');
    ui.type('  See you  ');
    fireEvent.click(screen.getByLabelText('Internal note'));
    await elapse(0);
    backend.failNext(ACT, 409);
    await ui.press('Submit');
    expect(ui.alert()).toBe('Error: API HTTP 409');
    expect((screen.getByPlaceholderText('Write a message...') as HTMLTextAreaElement).value).toBe('  See you  ');
    expect((screen.getByLabelText('Internal note') as HTMLInputElement).checked).toBe(true);

    backend.answer(ACT, ok(ticket('T-1')));
    await ui.press('Submit');
    expect(backend.last(ACT)!.body).toEqual({ action: 'reply', id: 'T-1', text: '  See you  ', internal: true });
    expect((screen.getByPlaceholderText('Write a message...') as HTMLTextAreaElement).value).toBe('');
    expect((screen.getByLabelText('Internal note') as HTMLInputElement).checked).toBe(false);
    expect(ui.alert()).toBeNull();
    // Submit is disabled again, so the focus waits in the text field.
    expect(document.activeElement).toBe(screen.getByPlaceholderText('Write a message...'));
  });

  it('attaches a picture of exactly 1 MiB, sends it with its name, and refuses one byte more', async () => {
    const ui = await show();
    await ui.select('T-1');
    await ui.attach(1_048_577, 'big.png');
    expect(ui.alert()).toBe('Maximum 1 MB');
    expect(screen.queryByRole('button', { name: 'big.png ×' })).toBeNull();

    await ui.attach(1_048_576, 'shot.png');
    expect(screen.getByRole('button', { name: 'shot.png ×' })).toBeTruthy();
    ui.type('Here');
    backend.answer(ACT, ok(ticket('T-1')));
    await ui.press('Submit');
    const body = backend.last(ACT)!.body as Record<string, string>;
    expect(Object.keys(body)).toEqual(['action', 'id', 'text', 'internal', 'filename', 'attachment']);
    expect(body.filename).toBe('shot.png');
    expect(body.attachment).toBe(`data:image/png;base64,${btoa('1048576')}`);
    expect(screen.queryByRole('button', { name: 'shot.png ×' })).toBeNull();
  });

  it('drops the picture when its button is pressed, and the draft when another ticket is chosen', async () => {
    const ui = await show();
    await ui.select('T-1');
    await ui.attach(10, 'a.png');
    await ui.press('a.png ×');
    expect(screen.queryByRole('button', { name: 'a.png ×' })).toBeNull();
    ui.type('Draft');
    await ui.attach(10, 'b.png');
    await ui.select('T-3');
    await ui.select('T-1');
    expect((screen.getByPlaceholderText('Write a message...') as HTMLTextAreaElement).value).toBe('');
    expect(screen.queryByRole('button', { name: 'b.png ×' })).toBeNull();
  });
});
