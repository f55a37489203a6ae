// The task boards: the staff's tasks in five columns by stage, filtered by
// text and priority, edited in a dialog, moved by dragging a card to another
// column or by Ctrl+Left and Ctrl+Right on a focused card, and read afresh
// every 5 seconds.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useWorkflow, ViewLoading } from '../../core/services';
import {
  ALL_PRIORITIES,
  BOARDS_PATH,
  deleteChange,
  freshTask,
  isShown,
  neighbourStage,
  PRIORITIES,
  readTasks,
  saveChange,
  type Task,
} from './boards';
import { BoardColumns } from './BoardColumns';
import { TaskDialog } from './TaskDialog';
import './Boards.css';

const MOVE_HINT = 'boards-move-hint';
const NO_TASKS: Task[] = [];

export default function Boards() {
  const board = useWorkflow(BOARDS_PATH, readTasks, NO_TASKS);
  const [editing, setEditing] = useState<Task>();
  const [search, setSearch] = useState('');
  const [priority, setPriority] = useState(ALL_PRIORITIES);
  const [announced, setAnnounced] = useState('');
  const dragged = useRef<string | undefined>(undefined);
  // The card a keyboard move took the focus from: it gets it back in its new column.
  const refocus = useRef<string | undefined>(undefined);
  const tasks = board.data;

  useLayoutEffect(() => {
    if (refocus.current === undefined || (document.activeElement && document.activeElement !== document.body)) return;
    const card = [...document.querySelectorAll<HTMLElement>('.boards-task')].find(
      (element) => element.dataset.task === refocus.current,
    );
    if (card) {
      card.focus();
      refocus.current = undefined;
    }
  });

  const move = (task: Task, stage: string) => board.change(saveChange({ ...task, stage }));

  const drop = (stage: string) => {
    const task = tasks.find((listed) => listed.id === dragged.current);
    dragged.current = undefined;
    if (task && task.stage !== stage) void move(task, stage);
  };

  const moveByKey = async (task: Task, step: -1 | 1) => {
    const stage = neighbourStage(task.stage, step);
    if (stage === undefined) return;
    refocus.current = task.id;
    if (await move(task, stage)) setAnnounced(`Moved \u201c${task.title}\u201d to ${stage}.`);
    else refocus.current = undefined;
  };

  const save = async (draft: Task) => {
    if (await board.change(saveChange(draft))) setEditing(undefined);
  };

  const remove = async (id: string) => {
    if (!window.confirm('Delete this task?')) return;
    if (await board.change(deleteChange(id))) setEditing(undefined);
  };

  const shown = tasks.filter((task) => isShown(task, search, priority));
  const done = tasks.filter((task) => task.stage === 'Done').length;
  return (
    <section class="boards-root">
      <div class="boards-toolbar">
        <div class="boards-title">
          <h2>Project board</h2>
          <small>VELMORA · Core API</small>
        </div>
        <input
          type="search"
          placeholder="Search tasks..."
          aria-label="Search tasks"
          value={search}
          onInput={(event) => setSearch(event.currentTarget.value)}
        />
        <select aria-label="Priority" value={priority} onChange={(event) => setPriority(event.currentTarget.value)}>
          {[ALL_PRIORITIES, ...PRIORITIES].map((option) => (
            <option key={option}>{option}</option>
          ))}
        </select>
        <button type="button" onClick={() => setEditing(freshTask('Backlog'))}>
          + New task
        </button>
      </div>
      {board.error !== '' && <p role="alert">{board.error}</p>}
      {board.loaded ? (
        <>
          <p class="boards-progress">
            {done} / {tasks.length} completed
          </p>
          <p id={MOVE_HINT} hidden>
            Ctrl+Left or Ctrl+Right moves the task to the next column.
          </p>
          <p role="status" class="boards-announced">
            {announced}
          </p>
          <BoardColumns
            tasks={shown}
            describedBy={MOVE_HINT}
            onAdd={(stage) => setEditing(freshTask(stage))}
            onOpen={(task) => setEditing({ ...task })}
            onDrag={(id) => (dragged.current = id)}
            onDrop={drop}
            onMove={(task, step) => void moveByKey(task, step)}
          />
        </>
      ) : (
        <ViewLoading />
      )}
      {editing && (
        <TaskDialog
          key={editing.id}
          task={editing}
          listed={tasks.some((task) => task.id === editing.id)}
          onSave={save}
          onDelete={remove}
          onCancel={() => setEditing(undefined)}
        />
      )}
    </section>
  );
}
