// One report: what was reported, its controls, the internal notes, the public outcome and the history.
import { useRef } from 'preact/hooks';
import { Assigned, AuditHistory, CASE_PRIORITIES, CaseChoice, pictureTarget, useStaff, type CaseView } from '../../core/services';
import { claimBody, closeBody, noteBody, priorityBody, reopenBody, type Report } from './reportsApi';

interface DetailProps {
  report: Report;
  cases: CaseView<Report>;
  note: string;
  onNote: (text: string) => void;
  outcome: string;
  onOutcome: (text: string) => void;
}

export function ReportDetail({ report, cases, note, onNote, outcome, onOutcome }: DetailProps) {
  const username = useStaff()?.username ?? '';
  const evidence = pictureTarget(report.evidence);
  const noOutcome = outcome.trim() === '';
  const noteField = useRef<HTMLTextAreaElement>(null);
  const addNote = async () => {
    if (!(await cases.act(noteBody(report.id, note)))) return;
    onNote('');
    // "Add note" is disabled now that the draft is gone: the focus goes back to the draft.
    noteField.current?.focus();
  };

  return (
    <>
      <h3>
        {report.target} · {report.category}
      </h3>
      <p class="case-small">
        {report.id} · {report.status} · {report.created}
      </p>
      <p>Reporter: {report.reporter}</p>
      <p class="rp-description case-text">{report.description}</p>
      {evidence && <img class="rp-image" src={evidence} alt="Evidence" />}
      <div class="rp-controls case-controls">
        <CaseChoice label="Priority" value={report.priority} choices={CASE_PRIORITIES} onChoose={(priority) => void cases.act(priorityBody(report.id, priority))} />
        <button type="button" onClick={() => void cases.act(claimBody(report.id, username))}>
          Claim
        </button>
        <Assigned name={report.assigned} />
      </div>
      <h4>Internal notes</h4>
      {report.notes.map((text, index) => (
        <p key={index} class="rp-description case-text">
          {text}
        </p>
      ))}
      <textarea ref={noteField} class="case-draft" placeholder="Internal note" aria-label="Internal note" value={note} onInput={(event) => onNote(event.currentTarget.value)} />
      <div class="case-controls">
        <button type="button" disabled={note.trim() === ''} onClick={() => void addNote()}>
          Add note
        </button>
      </div>
      <h4>Public outcome</h4>
      <textarea
        class="case-draft"
        placeholder="Outcome visible to reporter"
        aria-label="Outcome visible to reporter"
        value={outcome}
        onInput={(event) => onOutcome(event.currentTarget.value)}
      />
      <div class="case-controls">
        <button type="button" disabled={noOutcome} onClick={() => void cases.act(closeBody(report.id, 'RESOLVED', outcome))}>
          Resolve
        </button>
        <button type="button" disabled={noOutcome} onClick={() => void cases.act(closeBody(report.id, 'DISMISSED', outcome))}>
          Dismiss
        </button>
        <button type="button" onClick={() => void cases.act(reopenBody(report.id))}>
          Reopen
        </button>
      </div>
      <AuditHistory lines={report.audit} />
    </>
  );
}
