// Property test: any board answer is read or refused, and what is read draws
// in the columns without throwing and without markup: one card a task of a
// known stage, the column counts adding up to them.
import { render } from '@testing-library/preact';
import fc from 'fast-check';
import { expect, it } from 'vitest';
import {
  asSent,
  checkShapes,
  expectNoInjectedMarkup,
  listOfShapes,
  plausible,
  PROPERTY_TIME_LIMIT_MS,
  readsOrRefuses,
  shaped,
} from '../../test/hostileJson';
import { BoardColumns } from './BoardColumns';
import { PRIORITIES, readTasks, STAGES, type Task } from './boards';

const { text } = plausible;
const stage = fc.oneof(fc.constantFrom(...STAGES), text);
const taskShape = shaped({
  id: text,
  title: text,
  description: text,
  assignee: text,
  due: text,
  priority: fc.oneof(fc.constantFrom(...PRIORITIES), text),
  stage,
  history: listOfShapes(text, 3),
});
const answer = shaped({ tasks: listOfShapes(taskShape, 6) }).map(asSent);

it('any board answer is read or refused; the columns draw what is read, without markup', async () => {
  const ignore = () => undefined;
  const board = (tasks: Task[]) => (
    <BoardColumns tasks={tasks} describedBy="hint" onAdd={ignore} onOpen={ignore} onDrag={ignore} onDrop={ignore} onMove={ignore} />
  );
  const view = render(board([]));
  await checkShapes('board', answer, (sent) => {
    const tasks = readsOrRefuses(() => readTasks(sent)) ?? [];
    view.rerender(board(tasks));
    const placed = tasks.filter((task) => (STAGES as readonly string[]).includes(task.stage)).length;
    expect(document.querySelectorAll('.boards-task')).toHaveLength(placed);
    const counts = [...document.querySelectorAll('.boards-column-head small')].map((count) => Number(count.textContent));
    expect(counts.reduce((sum, count) => sum + count, 0)).toBe(placed);
    expectNoInjectedMarkup();
  });
  view.unmount();
}, PROPERTY_TIME_LIMIT_MS);
