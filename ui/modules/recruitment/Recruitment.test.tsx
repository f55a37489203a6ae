import { fireEvent, screen, within } from '@testing-library/preact';
import { beforeEach, describe, expect, it } from 'vitest';
import { fakeBackend, ok, type Call, type FakeBackend } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, useFakeTime } from '../../test/time';
import Recruitment from './Recruitment';
import { canSavePosition, type Application, type Position, type Question } from './recruitment';

const READ = 'GET /workflow/recruitment';
const CHANGE = 'POST /workflow/recruitment';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const question = (fields: Partial<Question> = {}): Question => ({ id: 'q-1', label: 'Why us?', kind: 'text', required: true, options: '', ...fields });
const position = (fields: Partial<Position> = {}): Position => ({
  id: 'pos-1',
  title: 'Moderator',
  description: 'Calm in chat.',
  open: true,
  questions: [question(), question({ id: 'q-2', label: 'Age', kind: 'number', required: false })],
  ...fields,
});
const application = (fields: Partial<Application> = {}): Application => ({
  id: 'APP-1',
  title: 'Moderator',
  player: 'Kestrel_99',
  status: 'Submitted',
  rating: 2,
  answers: [
    { label: 'Why us?', value: 'I help in chat.' },
    { label: 'Discord', value: '' },
  ],
  notes: ['First note'],
  audit: ['2026-12-01 10:00 UTC · admin changed the status'],
  messages: [{ author: 'admin', text: 'Hello!' }],
  ...fields,
});

// ---- a backend that keeps its data, and the view driven like a user --------

let backend: FakeBackend;
let stored: { positions: Position[]; applications: Application[] };

function recruitmentBackend(positions: Position[], applications: Application[]) {
  stored = { positions, applications };
  backend.answer(READ, () => ok(stored));
  backend.answer(CHANGE, (call: Call) => {
    const body = call.body as { action: string; id: string; position?: Position; status?: string; rating?: number; text?: string };
    const review = (change: (before: Application) => Application) =>
      (stored.applications = stored.applications.map((listed) => (listed.id === body.id ? change(listed) : listed)));
    if (body.action === 'position') {
      const saved = body.position!;
      const known = stored.positions.some((listed) => listed.id === saved.id);
      stored.positions = known ? stored.positions.map((listed) => (listed.id === saved.id ? saved : listed)) : [...stored.positions, saved];
    } else if (body.action === 'status') review((before) => ({ ...before, status: body.status! }));
    else if (body.action === 'rating') review((before) => ({ ...before, rating: body.rating! }));
    else if (body.action === 'note') review((before) => ({ ...before, notes: [...before.notes, body.text!] }));
    else review((before) => ({ ...before, messages: [...before.messages, { author: 'admin', text: body.text! }] }));
    return ok({});
  });
}

const changes = () => backend.calls(CHANGE).map((call) => call.body);

async function showRecruitment({ positions = [position()], applications = [application()] } = {}, token = 'tok-1') {
  recruitmentBackend(positions, applications);
  const drawn = renderModule(<Recruitment staff />, { token });
  await elapse(0);
  return drawn;
}

const button = (name: string | RegExp) => screen.getByRole('button', { name }) as HTMLButtonElement;
const errorLine = () => document.querySelector('.rec-root > [role="alert"]')?.textContent ?? null;
const detail = () => within(document.querySelector<HTMLElement>('.rec-detail')!);
const listed = () => [...document.querySelectorAll('.rec-list button')].map((entry) => entry.textContent);

async function press(name: string | RegExp) {
  fireEvent.click(button(name));
  await elapse(0);
}

async function type(label: string | RegExp, value: string) {
  fireEvent.input(detail().getByLabelText(label), { target: { value } });
  await elapse(0);
}

async function choose(label: string, value: string) {
  fireEvent.change(detail().getByRole('combobox', { name: label }), { target: { value } });
  await elapse(0);
}

async function openApplication(name: RegExp = /Kestrel_99/) {
  await press(/^Applications/);
  await press(name);
}

useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
});

// ---- reading ------------------------------------------------------------------

describe('the read', () => {
  it('reads "/workflow/recruitment" at once with the bearer token and every 5 000 ms', async () => {
    await showRecruitment();
    expect(backend.count(READ)).toBe(1);
    expect(backend.last(READ)!.headers).toEqual({ Authorization: 'Bearer tok-1' });
    await elapse(5_000);
    expect(backend.count(READ)).toBe(2);
  });

  it('shows "Loading…" and no count until the first answer, then opens on the positions tab with nothing selected', async () => {
    const held = backend.hold(READ);
    await showRecruitment();
    expect(screen.getByRole('status').textContent).toBe('Loading…');
    expect(button(/^Applications/).textContent).toBe('Applications');
    held.release();
    await elapse(0);
    expect(listed()).toEqual(['ModeratorOPEN']);
    expect(detail().getByText('Select a position.')).toBeTruthy();
  });

  it('counts every application beside "Applications" and marks positions OPEN or CLOSED', async () => {
    await showRecruitment({
      positions: [position(), position({ id: 'pos-2', title: 'Developer', open: false })],
      applications: [application(), application({ id: 'APP-2', status: 'Rejected' }), application({ id: 'APP-3' })],
    });
    expect(button(/^Applications/).textContent).toBe('Applications (3)');
    expect(listed()).toEqual(['ModeratorOPEN', 'DeveloperCLOSED']);
  });

  it.each([
    ['without lists', {}, [], 0],
    ['with lists of the wrong type', { positions: 'many', applications: 7 }, null, null],
    ['with members of the wrong type', { positions: [{ id: 'p', title: 5, open: 'yes', questions: 'none' }], applications: [] }, ['CLOSED'], 0],
  ])('reads an answer %s as missing parts', async (_, answer, positions, count) => {
    await showRecruitment();
    backend.answer(READ, () => ok(answer));
    await elapse(5_000);
    if (positions === null) {
      expect(errorLine()).toMatch(/^Error: /);
      expect(listed()).toEqual(['ModeratorOPEN']);
    } else {
      expect(listed()).toEqual(positions);
      expect(button(/^Applications/).textContent).toBe(`Applications (${count})`);
    }
  });

  it('a failed read sets the error line and keeps data, selection and drafts; a good read leaves the line', async () => {
    await showRecruitment();
    await openApplication();
    await type('Note', 'draft');
    backend.failNext(READ, 500);
    await elapse(5_000);
    expect(errorLine()).toBe('Error: API 500');
    expect((detail().getByLabelText('Note') as HTMLTextAreaElement).value).toBe('draft');
    await elapse(5_000);
    expect(errorLine()).toBe('Error: API 500');
  });
});

// ---- positions ----------------------------------------------------------------

describe('a selected position', () => {
  it('shows its title, description and one line a question, "*" for the required', async () => {
    await showRecruitment();
    await press(/^Moderator/);
    expect(detail().getByRole('heading', { name: 'Moderator' })).toBeTruthy();
    expect(detail().getByText('Calm in chat.')).toBeTruthy();
    expect(detail().getByRole('heading', { name: 'Questions (2)' })).toBeTruthy();
    expect([...document.querySelectorAll('.rec-detail > p')].slice(1).map((line) => line.textContent)).toEqual(['Why us? · text *', 'Age · number']);
  });

  it('without questions shows the count 0 and no question lines', async () => {
    await showRecruitment({ positions: [position({ questions: [] })] });
    await press(/^Moderator/);
    expect(detail().getByRole('heading', { name: 'Questions (0)' })).toBeTruthy();
    expect(document.querySelectorAll('.rec-detail > p')).toHaveLength(1);
  });
});

describe('the form builder', () => {
  it('"+ New position" switches to the positions tab and opens on a fresh, unpublished position with a new UUID', async () => {
    await showRecruitment({ positions: [] });
    await press(/^Applications/);
    await press('+ New position');
    expect(button('Positions').getAttribute('aria-pressed')).toBe('true');
    expect(detail().getByRole('heading', { name: 'Form builder' })).toBeTruthy();
    expect((detail().getByLabelText('Position title') as HTMLInputElement).value).toBe('');
    expect((detail().getByLabelText('Published') as HTMLInputElement).checked).toBe(false);
    expect(button('Save position').disabled).toBe(true);
    await type('Position title', 'Builder');
    await press('Save position');
    const [saved] = changes() as { position: Position }[];
    expect(saved).toEqual({ action: 'position', position: { id: expect.stringMatching(UUID_V4), title: 'Builder', description: '', open: false, questions: [] } });
  });

  it('adds questions required and of kind "text", numbers them in order, removes one, and offers the five kinds', async () => {
    await showRecruitment({ positions: [] });
    await press('+ New position');
    await press('+ Add question');
    await press('+ Add question');
    await press('+ Add question');
    expect(detail().getAllByLabelText(/^Question \d$/).map((field) => field.closest('label')!.textContent)).toEqual(['Question 1', 'Question 2', 'Question 3']);
    const kinds = detail().getByRole('combobox', { name: 'Kind of question 1' }) as HTMLSelectElement;
    expect(kinds.value).toBe('text');
    expect([...kinds.options].map((option) => option.value)).toEqual(['text', 'long', 'number', 'choice', 'boolean']);
    expect(detail().getAllByLabelText('Required').every((box) => (box as HTMLInputElement).checked)).toBe(true);
    await type('Question 2', 'Second');
    fireEvent.click(detail().getAllByRole('button', { name: 'Remove question' })[0]);
    await elapse(0);
    expect((detail().getByLabelText('Question 1') as HTMLInputElement).value).toBe('Second');
    expect(detail().getAllByLabelText(/^Question \d$/)).toHaveLength(2);
  });

  it.each([
    ['a title and no questions', position({ questions: [] }), true],
    ['a blank title', position({ title: '  \n' }), false],
    ['a title with surrounding spaces', position({ title: '  Builder  ' }), true],
    ['a question without a label', position({ questions: [question({ label: ' ' })] }), false],
    ['a choice with options', position({ questions: [question({ kind: 'choice', options: 'Yes\nNo' })] }), true],
    ['a choice with options of spaces and line breaks', position({ questions: [question({ kind: 'choice', options: ' \n \n' })] }), false],
    ['a "long" question with blank options', position({ questions: [question({ kind: 'long', options: ' \n' })] }), true],
  ])('with %s can be saved: %s', (_, draft, saveable) => {
    expect(canSavePosition(draft)).toBe(saveable);
  });

  it('a choice with blank options blocks the save; turning it "long" sends the options along, texts untrimmed', async () => {
    await showRecruitment();
    await press(/^Moderator/);
    await press('Edit form');
    await choose('Kind of question 1', 'choice');
    await type('Options (one per line)', ' \n ');
    expect(button('Save position').disabled).toBe(true);
    await choose('Kind of question 1', 'long');
    await type('Position title', ' Moderator ');
    expect(detail().queryByLabelText('Options (one per line)')).toBeNull();
    await press('Save position');
    const [saved] = changes() as { position: Position }[];
    expect(saved.position.title).toBe(' Moderator ');
    expect(saved.position.questions[0]).toEqual({ id: 'q-1', label: 'Why us?', kind: 'long', required: true, options: ' \n ' });
    expect(Object.keys(saved)).toEqual(['action', 'position']);
  });

  it('edits a copy that polls leave alone; "Cancel" drops it', async () => {
    await showRecruitment();
    await press(/^Moderator/);
    await press('Edit form');
    await type('Position title', 'Senior moderator');
    stored.positions = [position({ title: 'Renamed elsewhere' })];
    await elapse(5_000);
    expect((detail().getByLabelText('Position title') as HTMLInputElement).value).toBe('Senior moderator');
    await press('Cancel');
    expect(detail().getByRole('heading', { name: 'Renamed elsewhere' })).toBeTruthy();
    expect(changes()).toEqual([]);
  });

  it('publishing is a save with " Published" set: the saved position becomes the selection once re-read', async () => {
    await showRecruitment({ positions: [position({ open: false })] });
    await press(/^Moderator/);
    await press('Edit form');
    fireEvent.click(detail().getByLabelText('Published'));
    await press('Save position');
    expect((changes()[0] as { position: Position }).position.open).toBe(true);
    expect(listed()).toEqual(['ModeratorOPEN']);
    expect(detail().getByRole('heading', { name: 'Moderator' })).toBeTruthy();
    expect(document.activeElement).toBe(detail().getByRole('heading', { name: 'Moderator' }));
  });

  it('a failed save keeps the builder open with the error line; the next good change clears it', async () => {
    await showRecruitment();
    await press(/^Moderator/);
    await press('Edit form');
    backend.failNext(CHANGE, 503);
    await press('Save position');
    expect(errorLine()).toBe('Error: API 503');
    expect(detail().getByRole('heading', { name: 'Form builder' })).toBeTruthy();
    await press('Save position');
    expect(errorLine()).toBeNull();
    expect(detail().queryByRole('heading', { name: 'Form builder' })).toBeNull();
  });

  it.each([
    ['Positions', 'Select a position.'],
    ['Applications (1)', 'Select an application.'],
  ])('the tab "%s" closes the builder and clears the selection', async (tab, empty) => {
    await showRecruitment();
    await press(/^Moderator/);
    await press('Edit form');
    await press(tab);
    expect(detail().queryByRole('heading', { name: 'Form builder' })).toBeNull();
    expect(detail().getByText(empty)).toBeTruthy();
  });
});

// ---- applications -------------------------------------------------------------

describe('an application under review', () => {
  it('lists title, player and status, and shows the answers with "—" for an empty one', async () => {
    await showRecruitment();
    await press(/^Applications/);
    expect(listed()).toEqual(['ModeratorKestrel_99 · Submitted']);
    expect(detail().getByText('Select an application.')).toBeTruthy();
    await press(/Kestrel_99/);
    expect(detail().getByRole('heading', { name: 'Moderator · Submitted' })).toBeTruthy();
    expect([...document.querySelectorAll('.rec-detail > .rec-question')].slice(0, 2).map((block) => block.textContent)).toEqual([
      'Why us?I help in chat.',
      'Discord—',
    ]);
    expect(detail().getByText('First note')).toBeTruthy();
    expect(detail().getByText('2026-12-01 10:00 UTC · admin changed the status')).toBeTruthy();
    expect(detail().getByText('Hello!')).toBeTruthy();
  });

  it('shows missing answers, notes, audit and messages as empty sections', async () => {
    const bare = { id: 'APP-9', title: 'Builder', player: 'arch_ivy', status: 'Interview', rating: 1 } as Application;
    await showRecruitment({ applications: [bare] });
    await openApplication(/arch_ivy/);
    expect(document.querySelectorAll('.rec-detail .rec-question')).toHaveLength(0);
    expect(detail().getByRole('heading', { name: 'Internal notes' })).toBeTruthy();
  });

  it.each([
    ['Status', 'Rejected', { action: 'status', id: 'APP-1', status: 'Rejected' }],
    ['Status', 'Under review', { action: 'status', id: 'APP-1', status: 'Under review' }],
    ['Rating', '0', { action: 'rating', id: 'APP-1', rating: 0 }],
    ['Rating', '5', { action: 'rating', id: 'APP-1', rating: 5 }],
  ])('choosing %s %s posts it at once', async (label, value, body) => {
    await showRecruitment();
    await openApplication();
    await choose(label, value);
    expect(changes()).toEqual([body]);
  });

  it('the choices offer the six statuses and 0 to 5, and show the values last read', async () => {
    await showRecruitment();
    await openApplication();
    const status = () => detail().getByRole('combobox', { name: 'Status' }) as HTMLSelectElement;
    const rating = () => detail().getByRole('combobox', { name: 'Rating' }) as HTMLSelectElement;
    expect([...status().options].map((option) => option.value)).toEqual(['Submitted', 'Under review', 'Interview', 'Decision pending', 'Accepted', 'Rejected']);
    expect([...rating().options].map((option) => option.value)).toEqual(['0', '1', '2', '3', '4', '5']);
    expect([status().value, rating().value]).toEqual(['Submitted', '2']);

    backend.failNext(CHANGE, 500);
    await choose('Rating', '4');
    expect(rating().value).toBe('2');
    await choose('Status', 'Interview');
    expect(status().value).toBe('Interview');
    expect(detail().getByRole('heading', { name: 'Moderator · Interview' })).toBeTruthy();
  });

  it.each([
    ['Note', 'Add note', 'note'],
    ['Message', 'Send', 'message'],
  ])('the %s draft goes out trimmed by "%s", is emptied on success and kept on failure', async (field, action, kind) => {
    await showRecruitment();
    await openApplication();
    expect(button(action).disabled).toBe(true);
    await type(field, '   \n ');
    expect(button(action).disabled).toBe(true);
    await type(field, '  Invite to an interview  ');
    backend.failNext(CHANGE, 500);
    await press(action);
    expect(errorLine()).toBe('Error: API 500');
    expect((detail().getByLabelText(field) as HTMLTextAreaElement).value).toBe('  Invite to an interview  ');
    await press(action);
    expect(changes()).toEqual([
      { action: kind, id: 'APP-1', text: 'Invite to an interview' },
      { action: kind, id: 'APP-1', text: 'Invite to an interview' },
    ]);
    expect((detail().getByLabelText(field) as HTMLTextAreaElement).value).toBe('');
    expect(detail().getAllByText('Invite to an interview').length).toBe(1);
    expect(document.activeElement?.tagName).not.toBe('BODY');
  });

  it('selecting an application empties both drafts', async () => {
    await showRecruitment({ applications: [application(), application({ id: 'APP-2', player: 'quietfox' })] });
    await openApplication();
    await type('Note', 'kept?');
    await type('Message', 'kept?');
    await press(/quietfox/);
    expect((detail().getByLabelText('Note') as HTMLTextAreaElement).value).toBe('');
    expect((detail().getByLabelText('Message') as HTMLTextAreaElement).value).toBe('');
  });
});
