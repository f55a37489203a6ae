import { act, fireEvent, screen, within } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBackend, ok, type Call, type FakeBackend } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../test/time';
import Boards from './Boards';
import { STAGES, type Task } from './boards';

const LIST = 'GET /workflow/boards';
const CHANGE = 'POST /workflow/boards';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

let serial = 0;
const task = (fields: Partial<Task> = {}): Task => ({
  id: `task-${++serial}`,
  title: `Task ${serial}`,
  description: '',
  assignee: '',
  due: '',
  priority: 'Normal',
  stage: 'Backlog',
  history: [],
  ...fields,
});

// ---- a backend that keeps its tasks, and the view driven like a user -------

let backend: FakeBackend;
let stored: Task[];

/** Lists `stored`; a change creates or replaces by id, or deletes, and answers a JSON object. */
function boardBackend(tasks: Task[]) {
  stored = tasks;
  backend.answer(LIST, () => ok({ tasks: stored }));
  backend.answer(CHANGE, (call: Call) => {
    const body = call.body as { action: string; id: string; task?: Task };
    if (body.action === 'delete') stored = stored.filter((listed) => listed.id !== body.id);
    else if (stored.some((listed) => listed.id === body.id)) stored = stored.map((listed) => (listed.id === body.id ? body.task! : listed));
    else stored = [...stored, body.task!];
    return ok({ id: body.id });
  });
}

const changes = () => backend.calls(CHANGE).map((call) => call.body);

async function showBoard(tasks: Task[] = [], token = 'tok-1') {
  boardBackend(tasks);
  const drawn = renderModule(<Boards />, { token });
  await elapse(0);
  return drawn;
}

const column = (stage: string) => screen.getByRole('region', { name: stage });
const cardTitles = (stage: string) => [...column(stage).querySelectorAll('.boards-task strong')].map((title) => title.textContent);
const columnCount = (stage: string) => column(stage).querySelector('.boards-column-head small')!.textContent;
const progress = () => document.querySelector('.boards-progress')!.textContent;
const errorLine = () => document.querySelector('.boards-root > [role="alert"]')?.textContent ?? null;
const card = (title: string) => screen.getByText(title, { selector: '.boards-task strong' }).closest('button')!;
const dialog = () => document.querySelector<HTMLDialogElement>('dialog.boards-overlay');
const inDialog = () => within(dialog()!);
const field = (label: string) => inDialog().getByLabelText(label) as HTMLInputElement;
const dialogButton = (name: string) => inDialog().queryByRole('button', { name }) as HTMLButtonElement | null;

async function press(button: HTMLElement) {
  fireEvent.click(button);
  await elapse(0);
}

async function type(label: string, value: string) {
  fireEvent.input(field(label), { target: { value } });
  await elapse(0);
}

async function filterBy({ search, priority }: { search?: string; priority?: string }) {
  if (search !== undefined) fireEvent.input(screen.getByPlaceholderText('Search tasks...'), { target: { value: search } });
  if (priority !== undefined) fireEvent.change(screen.getByRole('combobox', { name: 'Priority' }), { target: { value: priority } });
  await elapse(0);
}

/** Drags the card of `title` onto the column of `stage`. */
async function drag(title: string, stage: string) {
  fireEvent.dragStart(card(title));
  fireEvent.dragOver(column(stage));
  fireEvent.drop(column(stage));
  fireEvent.dragEnd(card(title));
  await elapse(0);
}

useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
});

// ---- reading ------------------------------------------------------------------

describe('the board read', () => {
  it('reads at once with the bearer token, then every 5 000 ms, and afresh for a new token', async () => {
    const { rerender } = await showBoard();
    expect(backend.count(LIST)).toBe(1);
    expect(backend.last(LIST)!.headers).toEqual({ Authorization: 'Bearer tok-1' });
    await elapse(4_999);
    expect(backend.count(LIST)).toBe(1);
    await elapse(1);
    expect(backend.count(LIST)).toBe(2);

    rerender(<Boards />, { token: 'tok-2' });
    await elapse(0);
    expect(backend.count(LIST)).toBe(3);
    expect(backend.last(LIST)!.headers).toEqual({ Authorization: 'Bearer tok-2' });
  });

  it('shows "Loading…" and no counts until the first answer, then the tasks it read', async () => {
    const held = backend.hold(LIST);
    await showBoard([task({ title: 'Spawn rework' })]);
    expect(screen.getByRole('status').textContent).toBe('Loading…');
    expect(document.querySelector('.boards-progress')).toBeNull();
    held.release();
    await elapse(0);
    expect(cardTitles('Backlog')).toEqual(['Spawn rework']);
  });

  it('has no time limit: a read that never answers fails nothing, and leaving stops the poll with no timer left', async () => {
    backend.hangNext(LIST);
    let unmount!: () => void;
    await expectNoTimerLeft(
      async () => {
        ({ unmount } = await showBoard());
        await elapse(60_000);
        expect(errorLine()).toBeNull();
      },
      async () => {
        act(() => unmount());
        await act(async () => {});
      },
    );
    const before = backend.count(LIST);
    await elapse(20_000);
    expect(backend.count(LIST)).toBe(before);
  });

  it.each([
    ['a failure status', () => backend.failNext(LIST, 500), 'Error: API 500'],
    ['no connection', () => backend.answerNext(LIST, 'network'), 'TypeError: Failed to fetch'],
    ['an unreadable answer', () => backend.badJsonNext(LIST), /^SyntaxError: /],
  ])('after %s shows the error line and keeps the list; a later good read leaves the line', async (_, fail, text) => {
    await showBoard([task({ title: 'Kept' })]);
    fail();
    await elapse(5_000);
    expect(errorLine()).toMatch(text);
    expect(cardTitles('Backlog')).toEqual(['Kept']);
    stored = [task({ title: 'Fresh' })];
    await elapse(5_000);
    expect(cardTitles('Backlog')).toEqual(['Fresh']);
    expect(errorLine()).toMatch(text);
  });

  it('takes an answer without tasks as an empty board, and a wrong-typed member as missing', async () => {
    backend.answerNext(LIST, ok({}));
    await showBoard();
    expect(progress()).toBe('0 / 0 completed');
    backend.answerNext(LIST, ok({ tasks: [{ id: 'x', title: 7, assignee: ['a'], due: null, priority: 'Low', stage: 'Review', history: 'no' }] }));
    await elapse(5_000);
    const drawn = column('Review').querySelector('.boards-task')!;
    expect(drawn.textContent).toBe('LowUnassigned');
  });
});

// ---- columns, counts and filters -------------------------------------------

describe('the columns', () => {
  const board = () => [
    task({ title: 'Spawn rework', description: 'New island', assignee: 'Moderator', priority: 'High', stage: 'Backlog' }),
    task({ title: 'Rules', description: 'in Spanish', priority: 'Low', stage: 'To do' }),
    task({ title: 'Winter event', assignee: 'admin', priority: 'Urgent', stage: 'In progress', due: '2027-01-15' }),
    task({ title: 'Macros', priority: 'Normal', stage: 'Review' }),
    task({ title: 'Discord link', priority: 'Low', stage: 'Done' }),
    task({ title: 'Appeals', priority: 'High', stage: 'Done' }),
    task({ title: 'Old lane', priority: 'High', stage: 'Blocked' }),
  ];

  it('lays the stages out left to right, cards in list order, and counts an unknown stage only in the total', async () => {
    await showBoard(board());
    expect([...document.querySelectorAll('.boards-column h3')].map((h) => h.textContent)).toEqual([...STAGES]);
    expect(STAGES.map(columnCount)).toEqual(['1', '1', '1', '1', '2']);
    expect(cardTitles('Done')).toEqual(['Discord link', 'Appeals']);
    expect(screen.queryByText('Old lane')).toBeNull();
    expect(progress()).toBe('2 / 7 completed');
  });

  it.each([
    ['a priority', { priority: 'High' }, ['1', '0', '0', '0', '1']],
    ['an assignee in another case', { search: 'moDERator' }, ['1', '0', '0', '0', '0']],
    ['a word of a description', { search: 'island' }, ['1', '0', '0', '0', '0']],
    ['the end of a title and the start of its description', { search: 'rules in' }, ['0', '1', '0', '0', '0']],
    ['a text and a priority together', { search: 'e', priority: 'Low' }, ['0', '1', '0', '0', '0']],
    ['a text nothing holds', { search: 'zeppelin' }, ['0', '0', '0', '0', '0']],
  ])('filtered by %s count only what they show, while the progress line counts all', async (_, filter, counts) => {
    await showBoard(board());
    await filterBy(filter);
    expect(STAGES.map(columnCount)).toEqual(counts);
    expect(STAGES.map((stage) => cardTitles(stage).length.toString())).toEqual(counts);
    expect(progress()).toBe('2 / 7 completed');
  });

  it('draws a card with its priority class, its title, its assignee or "Unassigned", and its due date when set', async () => {
    await showBoard(board());
    expect([...document.querySelectorAll('.boards-priority')].map((p) => p.className)).toEqual([
      'boards-priority high',
      'boards-priority low',
      'boards-priority urgent',
      'boards-priority normal',
      'boards-priority low',
      'boards-priority high',
    ]);
    expect(card('Winter event').textContent).toBe('UrgentWinter eventadminDue: 2027-01-15');
    expect(card('Rules').textContent).toBe('LowRulesUnassigned');
  });
});

// ---- the task dialog ---------------------------------------------------------

describe('the task dialog', () => {
  it.each([
    ['"+ New task"', () => screen.getByRole('button', { name: '+ New task' }), 'Backlog'],
    ['a column\'s "+"', () => screen.getByRole('button', { name: 'Add task to Review' }), 'Review'],
  ])('%s opens it on a fresh task without "Delete"; "Save task" sends it whole, title untrimmed', async (_, opener, stage) => {
    await showBoard();
    await press(opener());
    expect(field('Title').value).toBe('');
    expect(field('Priority').value).toBe('Normal');
    expect(field('Status').value).toBe(stage);
    expect(dialogButton('Delete')).toBeNull();
    expect(dialogButton('Save task')!.disabled).toBe(true);
    await type('Title', '   ');
    expect(dialogButton('Save task')!.disabled).toBe(true);

    await type('Title', '  Event map  ');
    await type('Assignee', 'admin');
    await type('Due date', '2027-01-09');
    await press(dialogButton('Save task')!);
    const [sent] = changes() as [{ action: string; id: string; task: Task }];
    expect(sent.id).toMatch(UUID_V4);
    expect(sent).toEqual({
      action: 'task',
      id: sent.id,
      task: { id: sent.id, title: '  Event map  ', description: '', assignee: 'admin', due: '2027-01-09', priority: 'Normal', stage, history: [] },
    });
    expect(Object.keys(sent.task)).toEqual(['id', 'title', 'description', 'assignee', 'due', 'priority', 'stage', 'history']);
    expect(dialog()).toBeNull();
    expect(cardTitles(stage)).toEqual(['  Event map  ']);
  });

  it('gives every fresh task a new id', async () => {
    await showBoard();
    const ids = new Set<string>();
    for (let i = 0; i < 3; i++) {
      await press(screen.getByRole('button', { name: '+ New task' }));
      await type('Title', 'x');
      await press(dialogButton('Save task')!);
    }
    for (const body of changes() as { id: string }[]) ids.add(body.id);
    expect(ids.size).toBe(3);
  });

  it('edits a copy that polls leave alone, shows the history, and "Cancel" drops it', async () => {
    await showBoard([task({ id: 'a', title: 'Spawn', history: ['created by admin', 'moved by moderator'] })]);
    await press(card('Spawn'));
    await type('Title', 'Spawn v2');
    stored = [{ ...stored[0], title: 'Renamed elsewhere' }];
    await elapse(5_000);
    expect(field('Title').value).toBe('Spawn v2');
    expect(cardTitles('Backlog')).toEqual(['Renamed elsewhere']);
    expect([...dialog()!.querySelectorAll('.boards-history li')].map((li) => li.textContent)).toEqual(['created by admin', 'moved by moderator']);
    expect(dialogButton('Delete')).not.toBeNull();

    await press(dialogButton('Cancel')!);
    expect(dialog()).toBeNull();
    expect(changes()).toEqual([]);
    await press(card('Renamed elsewhere'));
    expect(field('Title').value).toBe('Renamed elsewhere');
  });

  it('a save sends the copy as it opened, history included, and closes only after its re-read', async () => {
    await showBoard([task({ id: 'a', title: 'Spawn', stage: 'To do', history: ['old line'] })]);
    await press(card('Spawn'));
    fireEvent.change(field('Status'), { target: { value: 'Review' } });
    const reread = backend.hold(LIST);
    await press(dialogButton('Save task')!);
    expect(changes()).toEqual([{ action: 'task', id: 'a', task: { ...stored[0], history: ['old line'] } }]);
    expect(dialog()).not.toBeNull();
    reread.release();
    await elapse(0);
    expect(dialog()).toBeNull();
    expect(cardTitles('Review')).toEqual(['Spawn']);
  });

  it('a failed save keeps the dialog open with the error line behind it; the next good change clears the line', async () => {
    await showBoard([task({ id: 'a', title: 'Spawn' })]);
    await press(card('Spawn'));
    await type('Title', 'Spawn v2');
    backend.failNext(CHANGE, 503);
    await press(dialogButton('Save task')!);
    expect(dialog()).not.toBeNull();
    expect(field('Title').value).toBe('Spawn v2');
    expect(errorLine()).toBe('Error: API 503');

    await press(dialogButton('Save task')!);
    expect(dialog()).toBeNull();
    expect(errorLine()).toBeNull();
  });

  it.each([
    ['empty', { status: 200, raw: '' }],
    ['no content', { status: 204 }],
    ['not JSON', { status: 200, raw: 'done' }],
  ])('counts a change answer that is %s as a failure', async (_, reply) => {
    await showBoard([task({ title: 'Spawn' })]);
    await press(card('Spawn'));
    backend.answerNext(CHANGE, reply);
    await press(dialogButton('Save task')!);
    expect(dialog()).not.toBeNull();
    expect(errorLine()).toMatch(/^SyntaxError: /);
  });

  it('leaves a save that never answers pending with the dialog open', async () => {
    await showBoard([task({ title: 'Spawn' })]);
    await press(card('Spawn'));
    backend.hangNext(CHANGE);
    await press(dialogButton('Save task')!);
    await elapse(120_000);
    expect(dialog()).not.toBeNull();
    expect(errorLine()).toBeNull();
  });
});

/** The system's confirmation dialog, answered with `answer`. */
function confirmAnswers(answer: boolean) {
  const confirm = vi.fn(() => answer);
  vi.stubGlobal('confirm', confirm);
  return confirm;
}

describe('deleting', () => {
  it('asks "Delete this task?"; declining sends nothing and keeps the dialog open', async () => {
    const confirm = confirmAnswers(false);
    await showBoard([task({ id: 'a', title: 'Spawn' })]);
    await press(card('Spawn'));
    await press(dialogButton('Delete')!);
    expect(confirm).toHaveBeenCalledWith('Delete this task?');
    expect(changes()).toEqual([]);
    expect(dialog()).not.toBeNull();
  });

  it('on confirmation posts "delete" and closes once the task is gone from the re-read', async () => {
    confirmAnswers(true);
    await showBoard([task({ id: 'a', title: 'Spawn' }), task({ id: 'b', title: 'Rules' })]);
    await press(card('Spawn'));
    await press(dialogButton('Delete')!);
    expect(changes()).toEqual([{ action: 'delete', id: 'a' }]);
    expect(dialog()).toBeNull();
    expect(cardTitles('Backlog')).toEqual(['Rules']);
  });

  it('a failed delete keeps the dialog open with the error line', async () => {
    confirmAnswers(true);
    await showBoard([task({ id: 'a', title: 'Spawn' })]);
    await press(card('Spawn'));
    backend.failNext(CHANGE, 404);
    await press(dialogButton('Delete')!);
    expect(dialog()).not.toBeNull();
    expect(errorLine()).toBe('Error: API 404');
  });
});

// ---- moving --------------------------------------------------------------------

describe('moving a card', () => {
  it('by a drop on another column sends the task as last listed with the new stage', async () => {
    const listed = task({ id: 'a', title: 'Spawn', assignee: 'admin', history: ['line'] });
    await showBoard([listed]);
    await drag('Spawn', 'In progress');
    expect(changes()).toEqual([{ action: 'task', id: 'a', task: { ...listed, stage: 'In progress' } }]);
    expect(cardTitles('In progress')).toEqual(['Spawn']);
  });

  it('sends nothing for a drop on its own column, nor for a drop after the drag has been forgotten', async () => {
    await showBoard([task({ title: 'Spawn' })]);
    await drag('Spawn', 'Backlog');
    fireEvent.drop(column('Review'));
    await elapse(0);
    expect(changes()).toEqual([]);
  });

  it('sends nothing when the dragged task is gone from the list before the drop', async () => {
    await showBoard([task({ title: 'Spawn' }), task({ title: 'Rules' })]);
    fireEvent.dragStart(card('Spawn'));
    stored = stored.slice(1);
    await elapse(5_000);
    fireEvent.drop(column('Done'));
    await elapse(0);
    expect(changes()).toEqual([]);
  });

  it.each([
    ['Ctrl+Right', 'To do', { key: 'ArrowRight', ctrlKey: true }, 'In progress'],
    ['Ctrl+Left', 'To do', { key: 'ArrowLeft', ctrlKey: true }, 'Backlog'],
  ])('by %s on a focused card, which keeps the focus in its new column', async (_, from, keys, to) => {
    await showBoard([task({ id: 'a', title: 'Spawn', stage: from })]);
    card('Spawn').focus();
    fireEvent.keyDown(card('Spawn'), keys);
    await elapse(0);
    expect(changes()).toEqual([{ action: 'task', id: 'a', task: { ...stored[0], stage: to } }]);
    expect(cardTitles(to)).toEqual(['Spawn']);
    expect(document.activeElement).toBe(card('Spawn'));
    expect(document.querySelector('.boards-announced')!.textContent).toBe(`Moved \u201cSpawn\u201d to ${to}.`);
  });

  it.each([
    ['Ctrl+Left in the first column', 'Backlog', { key: 'ArrowLeft', ctrlKey: true }],
    ['Ctrl+Right in the last column', 'Done', { key: 'ArrowRight', ctrlKey: true }],
    ['an arrow alone', 'To do', { key: 'ArrowRight' }],
    ['Ctrl+Shift+Right', 'To do', { key: 'ArrowRight', ctrlKey: true, shiftKey: true }],
  ])('sends nothing for %s', async (_, stage, keys) => {
    await showBoard([task({ title: 'Spawn', stage })]);
    fireEvent.keyDown(card('Spawn'), keys);
    await elapse(0);
    expect(changes()).toEqual([]);
  });

  it('a failed move leaves the card and shows the error line', async () => {
    await showBoard([task({ title: 'Spawn', stage: 'To do' })]);
    backend.failNext(CHANGE, 500);
    await drag('Spawn', 'Done');
    expect(cardTitles('To do')).toEqual(['Spawn']);
    expect(errorLine()).toBe('Error: API 500');
  });
});
