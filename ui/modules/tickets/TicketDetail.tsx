// One ticket: its controls, the conversation, the history and the composer.
import { useRef } from 'preact/hooks';
import {
  Assigned,
  AuditHistory,
  CASE_PRIORITIES,
  CaseChoice,
  failureText,
  pictureTarget,
  useStaff,
  type CaseView,
} from '../../core/services';
import {
  claimBody,
  PICTURE_LIMIT_BYTES,
  priorityBody,
  readDataUrl,
  replyBody,
  statusBody,
  TICKET_STATUSES,
  EMPTY_DRAFT,
  type Draft,
  type Ticket,
  type TicketMessage,
} from './ticketsApi';

interface DetailProps {
  ticket: Ticket;
  cases: CaseView<Ticket>;
  draft: Draft;
  onDraft: (update: Draft | ((draft: Draft) => Draft)) => void;
}

export function TicketDetail({ ticket, cases, draft, onDraft }: DetailProps) {
  const username = useStaff()?.username ?? '';
  return (
    <>
      <h3>{ticket.subject}</h3>
      <p class="case-small">
        {ticket.id} · {ticket.status}
        {ticket.punishment !== '' && ` · ${ticket.punishment}`}
      </p>
      <div class="tk-controls case-controls">
        <CaseChoice label="Status" value={ticket.status} choices={TICKET_STATUSES} onChoose={(status) => void cases.act(statusBody(ticket.id, status))} />
        <CaseChoice label="Priority" value={ticket.priority} choices={CASE_PRIORITIES} onChoose={(priority) => void cases.act(priorityBody(ticket.id, priority))} />
        <Assigned name={ticket.assigned} />
        <button type="button" onClick={() => void cases.act(claimBody(ticket.id, username))}>
          Claim
        </button>
      </div>
      <div class="tk-messages">
        {ticket.messages.map((message, index) => (
          <Message key={index} message={message} />
        ))}
      </div>
      <AuditHistory lines={ticket.audit} />
      {ticket.status !== 'CLOSED' && <Composer ticket={ticket} cases={cases} draft={draft} onDraft={onDraft} />}
    </>
  );
}

function Message({ message }: { message: TicketMessage }) {
  const name = message.filename || 'Picture';
  const target = pictureTarget(message.attachment);
  return (
    <div class="tk-message">
      <p class="case-small">
        {message.author} · {message.at}
        {message.internal && ' · INTERNAL'}
      </p>
      <p class="case-text">{message.text}</p>
      {message.attachment !== undefined &&
        (target ? (
          <a href={target} download={name}>
            {name}
          </a>
        ) : (
          <span>{name}</span>
        ))}
    </div>
  );
}

function Composer({ ticket, cases, draft, onDraft }: DetailProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  const change = (part: Partial<Draft>) => onDraft((before) => ({ ...before, ...part }));

  const attach = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    input.value = '';
    if (!file) return;
    if (file.size > PICTURE_LIMIT_BYTES) {
      cases.setError('Maximum 1 MB');
      return;
    }
    const url = await readDataUrl(file);
    change({ picture: { name: file.name, url } });
  };

  const submit = async () => {
    if (!(await cases.act(replyBody(ticket.id, draft)))) return;
    onDraft(EMPTY_DRAFT);
    // Submit is disabled now that the text is gone: the focus goes back to the text.
    field.current?.focus();
  };

  const { text, internal, picture } = draft;
  return (
    <div class="tk-composer">
      <textarea ref={field} class="case-draft" placeholder="Write a message..." aria-label="Message" value={text} onInput={(event) => change({ text: event.currentTarget.value })} />
      <div class="case-controls">
        <input
          type="file"
          class="tk-file"
          accept="image/png,image/jpeg,image/webp"
          aria-label="Attach a picture"
          onChange={(event) => void attach(event.currentTarget).catch((failure: unknown) => cases.setError(failureText(failure)))}
        />
        {picture && (
          <button type="button" onClick={() => change({ picture: undefined })}>
            {picture.name} ×
          </button>
        )}
        <label>
          <input type="checkbox" checked={internal} onChange={(event) => change({ internal: event.currentTarget.checked })} /> Internal note
        </label>
        <button type="button" disabled={text.trim() === ''} onClick={() => void submit()}>
          Submit
        </button>
      </div>
    </div>
  );
}
