import { fireEvent, screen, within } from '@testing-library/preact';
import { beforeEach, describe, expect, it } from 'vitest';
import { fakeBackend, ok, type FakeBackend } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, useFakeTime } from '../../test/time';
import Reports from './Reports';

const LIST = 'GET /cases/reports';
const ACT = 'POST /cases/reports';

const report = (id: number, extra: object = {}) => ({
  id,
  target: 'Griefer99',
  category: 'Griefing',
  status: 'OPEN',
  priority: 'NORMAL',
  created: '2026-12-01T10:00:00.000Z',
  reporter: 'Tamsin',
  description: 'Broke our walls.\nTwice.',
  ...extra,
});

const reports = [
  report(2001),
  report(2002, { target: 'Swindler', category: 'Scam', status: 'INVESTIGATING', assigned: 'moderator' }),
  report(2003, { target: 'Aimbot', category: 'Cheating', status: 'RESOLVED', result: 'Banned for 30 days.' }),
  report(2004, { target: 'Trader', category: 'Scam', status: 'RESOLVED' }),
];

let backend: FakeBackend;
useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
  backend.answer(LIST, ok({ items: reports }));
});

async function show(username = 'moderator') {
  renderModule(<Reports staff />, { permissions: ['staff.access', 'reports.manage'], username });
  await elapse(0);
  return {
    ids: () => [...document.querySelectorAll('.rp-item')].map((entry) => entry.firstElementChild!.textContent),
    counters: () => [...document.querySelectorAll('.rp-metric')].map((box) => box.textContent),
    select: async (id: number) => {
      fireEvent.click([...document.querySelectorAll('.rp-item')].find((entry) => entry.firstElementChild!.textContent === String(id))!);
      await elapse(0);
    },
    field: (placeholder: string) => screen.getByPlaceholderText(placeholder) as HTMLTextAreaElement,
    type: (placeholder: string, text: string) => fireEvent.input(screen.getByPlaceholderText(placeholder), { target: { value: text } }),
    button: (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement,
    press: async (name: string) => {
      fireEvent.click(screen.getByRole('button', { name }));
      await elapse(0);
    },
  };
}

describe('the report counters and list', () => {
  it('count the whole list by status, whatever the filters, after "—" before the first list', async () => {
    const held = backend.hold(LIST);
    const ui = await show();
    expect(ui.counters()).toEqual(['OPEN—', 'INVESTIGATING—', 'RESOLVED—', 'DISMISSED—']);
    held.release();
    await elapse(0);
    expect(ui.counters()).toEqual(['OPEN1', 'INVESTIGATING1', 'RESOLVED2', 'DISMISSED0']);
    fireEvent.input(screen.getByPlaceholderText('Search reports'), { target: { value: 'scam' } });
    fireEvent.change(screen.getByLabelText('Status filter'), { target: { value: 'RESOLVED' } });
    await elapse(0);
    expect(ui.counters()).toEqual(['OPEN1', 'INVESTIGATING1', 'RESOLVED2', 'DISMISSED0']);
  });

  it.each([
    ['', 'ALL', [2001, 2002, 2003, 2004]],
    ['scam', 'ALL', [2002, 2004]],
    ['SCAM', 'RESOLVED', [2004]],
    ['2003 aim', 'ALL', [2003]],
    ['swindler scam', 'ALL', [2002]],
    ['', 'DISMISSED', []],
  ])('search %j with status %s lists %j', async (search, status, expected) => {
    const ui = await show();
    fireEvent.input(screen.getByPlaceholderText('Search reports'), { target: { value: search } });
    fireEvent.change(screen.getByLabelText('Status filter'), { target: { value: status } });
    await elapse(0);
    expect(ui.ids()).toEqual(expected.map(String));
  });

  it('draws an entry as its id, target and category, then status and priority', async () => {
    await show();
    const lines = [...document.querySelectorAll('.rp-item')[1].children].map((line) => line.textContent);
    expect(lines).toEqual(['2002', 'Swindler · Scam', 'INVESTIGATING · NORMAL']);
  });
});

describe('the report detail', () => {
  it('shows the report, its evidence only from a picture address, and who has it', async () => {
    backend.answer(
      LIST,
      ok({ items: [report(2001, { evidence: 'data:image/png;base64,iVBORw0KGgo=' }), report(2005, { evidence: 'javascript:alert(1)' })] }),
    );
    const ui = await show();
    await ui.select(2001);
    const detail = document.querySelector('.rp-detail') as HTMLElement;
    expect(within(detail).getByRole('heading', { level: 3 }).textContent).toBe('Griefer99 · Griefing');
    expect(detail.querySelector('p.case-small')!.textContent).toBe('2001 · OPEN · 2026-12-01T10:00:00.000Z');
    expect(within(detail).getByText(/^Reporter:/).textContent).toBe('Reporter: Tamsin');
    expect(detail.querySelector('.rp-description')!.textContent).toBe('Broke our walls.\nTwice.');
    expect(within(detail).getByRole('img', { name: 'Evidence' }).getAttribute('src')).toBe('data:image/png;base64,iVBORw0KGgo=');
    expect(within(detail).getByText(/^Assigned:/).textContent).toBe('Assigned: Nobody');
    await ui.select(2005);
    expect(within(detail).queryByRole('img')).toBeNull();
  });

  it('loads the outcome draft from the report on every selection and empties the note draft', async () => {
    const ui = await show();
    await ui.select(2003);
    expect(ui.field('Outcome visible to reporter').value).toBe('Banned for 30 days.');
    ui.type('Outcome visible to reporter', 'Edited');
    ui.type('Internal note', 'A note');
    await ui.select(2001);
    expect([ui.field('Outcome visible to reporter').value, ui.field('Internal note').value]).toEqual(['', '']);
    await ui.select(2003);
    expect(ui.field('Outcome visible to reporter').value).toBe('Banned for 30 days.');
  });

  it.each([
    ['', true],
    ['  \n', true],
    [' x ', false],
  ])('with the drafts %j has Add note, Resolve and Dismiss disabled: %s, Reopen never', async (text, disabled) => {
    const ui = await show();
    await ui.select(2001);
    ui.type('Internal note', text);
    ui.type('Outcome visible to reporter', text);
    await elapse(0);
    expect(['Add note', 'Resolve', 'Dismiss', 'Reopen'].map((name) => ui.button(name).disabled)).toEqual([disabled, disabled, disabled, false]);
  });

  it('sends each action with its members in order, the outcome trimmed, the claim in the signed-in name', async () => {
    const ui = await show('quill');
    await ui.select(2003);
    backend.answer(ACT, (call) => ok(report(2003, { status: (call.body as { status?: string }).status ?? 'RESOLVED', result: 'Banned for 30 days.' })));
    fireEvent.change(screen.getByLabelText('Priority'), { target: { value: 'HIGH' } });
    await elapse(0);
    await ui.press('Claim');
    ui.type('Internal note', ' seen ');
    await elapse(0);
    await ui.press('Add note');
    ui.type('Outcome visible to reporter', '  Banned.  ');
    await elapse(0);
    await ui.press('Resolve');
    await ui.press('Dismiss');
    await ui.press('Reopen');
    expect(backend.calls(ACT).map((call) => call.body)).toEqual([
      { id: 2003, action: 'priority', priority: 'HIGH' },
      { id: 2003, action: 'claim', assigned: 'quill', status: 'INVESTIGATING' },
      { id: 2003, action: 'note', text: ' seen ' },
      { id: 2003, action: 'status', result: 'Banned.', status: 'RESOLVED', text: 'Banned.' },
      { id: 2003, action: 'status', result: 'Banned.', status: 'DISMISSED', text: 'Banned.' },
      { id: 2003, action: 'status', status: 'OPEN', result: '', text: '' },
    ]);
    expect(backend.calls(ACT).map((call) => Object.keys(call.body as object).join())).toEqual([
      'id,action,priority',
      'id,action,assigned,status',
      'id,action,text',
      'id,action,result,status,text',
      'id,action,result,status,text',
      'id,action,status,result,text',
    ]);
    // The note draft empties after its success; the outcome draft stays after every action.
    expect([ui.field('Internal note').value, ui.field('Outcome visible to reporter').value]).toEqual(['', '  Banned.  ']);
    expect(document.activeElement).toBe(ui.field('Internal note'));
  });

  it('keeps the note draft when adding it fails', async () => {
    const ui = await show();
    await ui.select(2001);
    ui.type('Internal note', 'Keep me');
    await elapse(0);
    backend.failNext(ACT, 403);
    await ui.press('Add note');
    expect(screen.getByRole('alert').textContent).toBe('Error: API HTTP 403');
    expect(ui.field('Internal note').value).toBe('Keep me');
  });
});
