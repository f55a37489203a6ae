// The task boards' data: the task record as read, the stages and priorities,
// the filter, and the two changes on "/workflow/boards".
import { listOf, randomUuid, recordOf, textOr, type WorkflowChange } from '../../core/services';

export const BOARDS_PATH = '/workflow/boards';

/** The columns from left to right. */
export const STAGES = ['Backlog', 'To do', 'In progress', 'Review', 'Done'] as const;
export const PRIORITIES = ['Low', 'Normal', 'High', 'Urgent'] as const;
export const ALL_PRIORITIES = 'All priorities';

export interface Task {
  id: string;
  title: string;
  description: string;
  assignee: string;
  /** Year-month-day, or empty. */
  due: string;
  priority: string;
  /** Decides the column; a stage none of the five is counted but shown nowhere. */
  stage: string;
  /** Kept by the backend; the view only shows it. */
  history: string[];
}

/** A task as sent, each member read by its type: a text of the wrong type is empty, a history not a list is none. */
function readTask(entry: Record<string, unknown>): Task {
  const text = (value: unknown) => textOr(value, '');
  const history = Array.isArray(entry.history) ? entry.history.filter((line): line is string => typeof line === 'string') : [];
  return {
    id: text(entry.id),
    title: text(entry.title),
    description: text(entry.description),
    assignee: text(entry.assignee),
    due: text(entry.due),
    priority: text(entry.priority),
    stage: text(entry.stage),
    history,
  };
}

/** The tasks of a list answer, in the order the columns show them; an answer without `tasks` is an empty list. */
export function readTasks(sent: unknown): Task[] {
  return listOf<Record<string, unknown>>(recordOf<{ tasks?: unknown }>(sent, 'answer').tasks, 'task').map(readTask);
}

/** A task not saved yet: a new random UUID, stage `stage`, priority "Normal", everything else empty. */
export const freshTask = (stage: string): Task => ({
  id: randomUuid(),
  title: '',
  description: '',
  assignee: '',
  due: '',
  priority: 'Normal',
  stage,
  history: [],
});

/** Whether the task passes the priority filter and its title, description and assignee hold the search text. */
export function isShown(task: Task, search: string, priority: string): boolean {
  if (priority !== ALL_PRIORITIES && task.priority !== priority) return false;
  return [task.title, task.description, task.assignee].join(' ').toLowerCase().includes(search.toLowerCase());
}

export const canSave = (task: Task) => task.title.trim() !== '';

/** Creates or replaces the task by its id; the whole record, in its order. */
export const saveChange = ({ id, title, description, assignee, due, priority, stage, history }: Task): WorkflowChange => ({
  action: 'task',
  id,
  task: { id, title, description, assignee, due, priority, stage, history },
});

export const deleteChange = (id: string): WorkflowChange => ({ action: 'delete', id });

/** The stage `step` columns to the left (-1) or right (+1) of `stage`; none past the edge or for an unknown stage. */
export function neighbourStage(stage: string, step: -1 | 1): string | undefined {
  const index = STAGES.indexOf(stage as (typeof STAGES)[number]);
  return index < 0 ? undefined : STAGES[index + step];
}
