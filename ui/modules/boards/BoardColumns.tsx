// The board itself: the five columns, each with its head and its cards, that
// take drops; the cards open the dialog, drag, and move by Ctrl+Left and
// Ctrl+Right.
import { STAGES, type Task } from './boards';

interface Props {
  /** The tasks that pass the filters, in list order. */
  tasks: Task[];
  /** The id of the text that tells how a card moves by the keyboard. */
  describedBy: string;
  onAdd: (stage: string) => void;
  onOpen: (task: Task) => void;
  /** The id of the card being dragged; none once the drag ends. */
  onDrag: (id: string | undefined) => void;
  onDrop: (stage: string) => void;
  onMove: (task: Task, step: -1 | 1) => void;
}

export function BoardColumns({ tasks, describedBy, onAdd, onOpen, onDrag, onDrop, onMove }: Props) {
  return (
    <div class="boards-columns">
      {STAGES.map((stage, index) => {
        const heading = `boards-stage-${index}`;
        const inStage = tasks.filter((task) => task.stage === stage);
        return (
          <section
            key={stage}
            class="boards-column"
            aria-labelledby={heading}
            onDragOver={(event) => event.preventDefault()}
            onDrop={(event) => {
              event.preventDefault();
              onDrop(stage);
            }}
          >
            <div class="boards-column-head">
              <h3 id={heading}>{stage}</h3>
              <small>{inStage.length}</small>
              <button type="button" aria-label={`Add task to ${stage}`} onClick={() => onAdd(stage)}>
                +
              </button>
            </div>
            {inStage.map((task) => (
              <Card
                key={task.id}
                task={task}
                describedBy={describedBy}
                onOpen={() => onOpen(task)}
                onDrag={onDrag}
                onMove={(step) => onMove(task, step)}
              />
            ))}
          </section>
        );
      })}
    </div>
  );
}

interface CardProps {
  task: Task;
  describedBy: string;
  onOpen: () => void;
  onDrag: (id: string | undefined) => void;
  onMove: (step: -1 | 1) => void;
}

function Card({ task, describedBy, onOpen, onDrag, onMove }: CardProps) {
  const onKeyDown = (event: KeyboardEvent) => {
    if (!event.ctrlKey || event.altKey || event.metaKey || event.shiftKey) return;
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    event.preventDefault();
    onMove(event.key === 'ArrowLeft' ? -1 : 1);
  };
  return (
    <button
      type="button"
      class="boards-task"
      draggable
      data-task={task.id}
      aria-describedby={describedBy}
      onClick={onOpen}
      onKeyDown={onKeyDown}
      onDragStart={(event) => {
        event.dataTransfer?.setData('text/plain', task.id);
        onDrag(task.id);
      }}
      onDragEnd={() => onDrag(undefined)}
    >
      <span class={`boards-priority ${task.priority.toLowerCase()}`}>{task.priority}</span>
      <strong>{task.title}</strong>
      <span>{task.assignee || 'Unassigned'}</span>
      {task.due !== '' && <small>Due: {task.due}</small>}
    </button>
  );
}
