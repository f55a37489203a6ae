// Property test: any board answer is read or refused, and what is read draws
// in the columns without throwing and without markup: one card a task of a
// known stage, the column counts adding up to them.
import fc from 'fast-check';
import { expect, it } from 'vitest';
import { answerShaped, checkDrawnAnswers, listOfShapes, plausible, PROPERTY_TIME_LIMIT_MS, shaped } from '../../test/hostileJson';
import { BoardColumns } from './BoardColumns';
import { PRIORITIES, readTasks, STAGES } from './boards';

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
const answer = answerShaped({ tasks: listOfShapes(taskShape, 6) });

it('any board answer is read or refused; the columns draw what is read, without markup', async () => {
  const ignore = () => undefined;
  await checkDrawnAnswers(
    'board',
    answer,
    readTasks,
    (tasks = []) => <BoardColumns tasks={tasks} describedBy="hint" onAdd={ignore} onOpen={ignore} onDrag={ignore} onDrop={ignore} onMove={ignore} />,
    (tasks = []) => {
      const placed = tasks.filter((task) => (STAGES as readonly string[]).includes(task.stage)).length;
      expect(document.querySelectorAll('.boards-task')).toHaveLength(placed);
      const counts = [...document.querySelectorAll('.boards-column-head small')].map((count) => Number(count.textContent));
      expect(counts.reduce((sum, count) => sum + count, 0)).toBe(placed);
    },
  );
}, PROPERTY_TIME_LIMIT_MS);
