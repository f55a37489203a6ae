// The task dialog: edits its own copy of one task, which polls never touch,
// and reports "Save task", "Delete" and "Cancel" to the board.
import { useState } from 'preact/hooks';
import { Modal } from '../../core/services';
import { canSave, PRIORITIES, STAGES, type Task } from './boards';

interface Props {
  /** The task as the dialog opened on it. */
  task: Task;
  /** Whether a task with this id is in the list, so that it can be deleted. */
  listed: boolean;
  onSave: (draft: Task) => void;
  onDelete: (id: string) => void;
  onCancel: () => void;
}

const HEADING = 'boards-editor-heading';

export function TaskDialog({ task, listed, onSave, onDelete, onCancel }: Props) {
  const [draft, setDraft] = useState(task);
  const edit =
    (member: keyof Omit<Task, 'id' | 'history'>) =>
    (event: Event) => {
      const { value } = event.currentTarget as HTMLInputElement;
      setDraft((before) => ({ ...before, [member]: value }));
    };

  return (
    <Modal labelledBy={HEADING} class="boards-overlay" panel="boards-editor" onClose={onCancel}>
      <h2 id={HEADING}>Task details</h2>
      <label>
        Title
        <input value={draft.title} onInput={edit('title')} autofocus />
      </label>
      <label>
        Description
        <textarea rows={4} value={draft.description} onInput={edit('description')} />
      </label>
      <label>
        Assignee
        <input value={draft.assignee} onInput={edit('assignee')} />
      </label>
      <label>
        Due date
        <input type="date" value={draft.due} onInput={edit('due')} />
      </label>
      <Choice label="Priority" value={draft.priority} options={PRIORITIES} onChange={edit('priority')} />
      <Choice label="Status" value={draft.stage} options={STAGES} onChange={edit('stage')} />
      <details class="boards-history">
        <summary>Activity history</summary>
        <ul>
          {draft.history.map((line, index) => (
            <li key={index}>{line}</li>
          ))}
        </ul>
      </details>
      <div class="boards-actions">
        {listed && (
          <button type="button" onClick={() => onDelete(draft.id)}>
            Delete
          </button>
        )}
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" disabled={!canSave(draft)} onClick={() => onSave(draft)}>
          Save task
        </button>
      </div>
    </Modal>
  );
}

interface ChoiceProps {
  label: string;
  value: string;
  options: readonly string[];
  onChange: (event: Event) => void;
}

function Choice({ label, value, options, onChange }: ChoiceProps) {
  return (
    <label>
      {label}
      <select value={value} onChange={onChange}>
        {options.map((option) => (
          <option key={option}>{option}</option>
        ))}
      </select>
    </label>
  );
}
