// One application under review: its answers, the status and rating choices
// (posted at once, showing the values last read), the internal notes, the
// audit lines and the conversation with the applicant.
import { CaseChoice } from '../../core/services';
import { APPLICATION_STATUSES, RATINGS, type Application } from './recruitment';

interface Props {
  application: Application;
  noteDraft: string;
  messageDraft: string;
  onNoteDraft: (draft: string) => void;
  onMessageDraft: (draft: string) => void;
  onStatus: (status: string) => void;
  onRating: (rating: number) => void;
  onAddNote: () => void;
  onSend: () => void;
}

export function ApplicationReview(props: Props) {
  const { application, noteDraft, messageDraft } = props;
  return (
    <>
      <h3 tabIndex={-1}>
        {application.title} · {application.status}
      </h3>
      <small>{application.id}</small>
      <small>{application.player}</small>
      {application.answers.map((answer, index) => (
        <div key={index} class="rec-question">
          <small>{answer.label}</small>
          <p>{answer.value === '' ? '—' : answer.value}</p>
        </div>
      ))}
      <div class="rec-choices">
        <label>
          Status
          <CaseChoice label="Status" value={application.status} choices={APPLICATION_STATUSES} onChoose={props.onStatus} />
        </label>
        <label>
          Rating
          <CaseChoice label="Rating" value={String(application.rating)} choices={RATINGS} onChoose={(rating) => props.onRating(Number(rating))} />
        </label>
      </div>
      <h4>Internal notes</h4>
      {application.notes.map((note, index) => (
        <p key={index}>{note}</p>
      ))}
      <textarea aria-label="Note" value={noteDraft} onInput={(event) => props.onNoteDraft(event.currentTarget.value)} />
      <button type="button" disabled={noteDraft.trim() === ''} onClick={props.onAddNote}>
        Add note
      </button>
      <details>
        <summary>Audit history</summary>
        {application.audit.map((line, index) => (
          <p key={index}>{line}</p>
        ))}
      </details>
      <h4>Conversation</h4>
      {application.messages.map((message, index) => (
        <div key={index} class="rec-question">
          <small>{message.author}</small>
          <p>{message.text}</p>
        </div>
      ))}
      <textarea
        aria-label="Message"
        placeholder="Message / interview invitation"
        value={messageDraft}
        onInput={(event) => props.onMessageDraft(event.currentTarget.value)}
      />
      <button type="button" disabled={messageDraft.trim() === ''} onClick={props.onSend}>
        Send
      </button>
    </>
  );
}
