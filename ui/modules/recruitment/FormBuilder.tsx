// The form builder: edits its own copy of one position, which polls never
// touch, and reports "Save position" and "Cancel" to the view.
import { useState } from 'preact/hooks';
import { canSavePosition, freshQuestion, QUESTION_KINDS, type Position, type Question } from './recruitment';

interface Props {
  /** The position as the builder opened on it. */
  position: Position;
  onSave: (draft: Position) => void;
  onCancel: () => void;
}

export function FormBuilder({ position, onSave, onCancel }: Props) {
  const [draft, setDraft] = useState(position);
  const edit = (changes: Partial<Position>) => setDraft((before) => ({ ...before, ...changes }));
  const editQuestion = (id: string, changes: Partial<Question>) =>
    setDraft((before) => ({ ...before, questions: before.questions.map((question) => (question.id === id ? { ...question, ...changes } : question)) }));
  const value = (event: Event) => (event.currentTarget as HTMLInputElement).value;

  return (
    <div class="rec-builder">
      <h3 tabIndex={-1}>Form builder</h3>
      <label>
        Position title
        <input value={draft.title} onInput={(event) => edit({ title: value(event) })} />
      </label>
      <label>
        Requirements / description
        <textarea value={draft.description} onInput={(event) => edit({ description: value(event) })} />
      </label>
      <label class="rec-check">
        <input type="checkbox" checked={draft.open} onChange={(event) => edit({ open: event.currentTarget.checked })} /> Published
      </label>
      {draft.questions.map((question, index) => (
        <div key={question.id} class="rec-question">
          <label>
            Question {index + 1}
            <input value={question.label} onInput={(event) => editQuestion(question.id, { label: value(event) })} />
          </label>
          <select
            aria-label={`Kind of question ${index + 1}`}
            value={question.kind}
            onChange={(event) => editQuestion(question.id, { kind: event.currentTarget.value })}
          >
            {QUESTION_KINDS.map((kind) => (
              <option key={kind}>{kind}</option>
            ))}
          </select>
          {question.kind === 'choice' && (
            <label>
              Options (one per line)
              <textarea value={question.options} onInput={(event) => editQuestion(question.id, { options: value(event) })} />
            </label>
          )}
          <label class="rec-check">
            <input
              type="checkbox"
              checked={question.required}
              onChange={(event) => editQuestion(question.id, { required: event.currentTarget.checked })}
            />{' '}
            Required
          </label>
          <button
            type="button"
            onClick={() => setDraft((before) => ({ ...before, questions: before.questions.filter((kept) => kept.id !== question.id) }))}
          >
            Remove question
          </button>
        </div>
      ))}
      <div class="rec-actions">
        <button type="button" onClick={() => edit({ questions: [...draft.questions, freshQuestion()] })}>
          + Add question
        </button>
        <button type="button" disabled={!canSavePosition(draft)} onClick={() => onSave(draft)}>
          Save position
        </button>
        <button type="button" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}
