// Recruitment: the open positions with their application forms, built and
// published here, and the applications that come in, reviewed with a
// status, a rating, notes and messages to the applicant. Read afresh every
// 5 seconds; every change is followed by a re-read.
import { useRef, useState } from 'preact/hooks';
import { useKeptFocus, useWorkflow, ViewLoading, type HostInputs } from '../../core/services';
import { ApplicationReview } from './ApplicationReview';
import { FormBuilder } from './FormBuilder';
import {
  freshPosition,
  messageChange,
  noteChange,
  NO_RECRUITMENT,
  positionChange,
  ratingChange,
  readRecruitment,
  RECRUITMENT_PATH,
  statusChange,
  type Position,
} from './recruitment';
import './Recruitment.css';

type Tab = 'positions' | 'applications';

export default function Recruitment(_: Pick<HostInputs, 'staff'>) {
  const workflow = useWorkflow(RECRUITMENT_PATH, readRecruitment, NO_RECRUITMENT);
  const [tab, setTab] = useState<Tab>('positions');
  const [selected, setSelected] = useState<string>();
  const [editing, setEditing] = useState<Position>();
  const [noteDraft, setNoteDraft] = useState('');
  const [messageDraft, setMessageDraft] = useState('');
  const root = useRef<HTMLElement>(null);
  const { positions, applications } = workflow.data;
  useKeptFocus(root, () => root.current?.querySelector<HTMLElement>('.rec-detail h3'), [
    tab,
    selected,
    editing === undefined,
    noteDraft === '',
    messageDraft === '',
  ]);

  const switchTo = (next: Tab) => {
    setTab(next);
    setSelected(undefined);
    setEditing(undefined);
  };

  const newPosition = () => {
    switchTo('positions');
    setEditing(freshPosition());
  };

  const savePosition = async (draft: Position) => {
    if (!(await workflow.change(positionChange(draft)))) return;
    setSelected(draft.id);
    setEditing(undefined);
  };

  const selectApplication = (id: string) => {
    setSelected(id);
    setNoteDraft('');
    setMessageDraft('');
  };

  const position = tab === 'positions' ? positions.find((listed) => listed.id === selected) : undefined;
  const application = tab === 'applications' ? applications.find((listed) => listed.id === selected) : undefined;

  const detail = () => {
    if (tab === 'applications') {
      if (!application) return <p>Select an application.</p>;
      const { id } = application;
      return (
        <ApplicationReview
          application={application}
          noteDraft={noteDraft}
          messageDraft={messageDraft}
          onNoteDraft={setNoteDraft}
          onMessageDraft={setMessageDraft}
          onStatus={(status) => void workflow.change(statusChange(id, status))}
          onRating={(rating) => void workflow.change(ratingChange(id, rating))}
          onAddNote={async () => (await workflow.change(noteChange(id, noteDraft))) && setNoteDraft('')}
          onSend={async () => (await workflow.change(messageChange(id, messageDraft))) && setMessageDraft('')}
        />
      );
    }
    if (editing) return <FormBuilder key={editing.id} position={editing} onSave={savePosition} onCancel={() => setEditing(undefined)} />;
    if (!position) return <p>Select a position.</p>;
    return (
      <>
        <h3 tabIndex={-1}>{position.title}</h3>
        <p>{position.description}</p>
        <button type="button" onClick={() => setEditing({ ...position, questions: position.questions.map((question) => ({ ...question })) })}>
          Edit form
        </button>
        <h4>Questions ({position.questions.length})</h4>
        {position.questions.map((question) => (
          <p key={question.id}>
            {question.label} · {question.kind}
            {question.required ? ' *' : ''}
          </p>
        ))}
      </>
    );
  };

  return (
    <section class="rec-root" ref={root}>
      <header class="rec-header">
        <div class="rec-title">
          <h2>Recruitment management</h2>
          <small>Core API</small>
        </div>
        <button type="button" onClick={newPosition}>
          + New position
        </button>
      </header>
      <div class="rec-tabs">
        <button type="button" aria-pressed={tab === 'positions'} onClick={() => switchTo('positions')}>
          Positions
        </button>
        <button type="button" aria-pressed={tab === 'applications'} onClick={() => switchTo('applications')}>
          Applications{workflow.loaded && ` (${applications.length})`}
        </button>
      </div>
      {workflow.error !== '' && <p role="alert">{workflow.error}</p>}
      {workflow.loaded ? (
        <div class="rec-layout">
          <nav class="rec-list" aria-label={tab === 'positions' ? 'Positions' : 'Applications'}>
            {tab === 'positions'
              ? positions.map((listed) => (
                  <button key={listed.id} type="button" aria-current={listed.id === selected} onClick={() => setSelected(listed.id)}>
                    <strong>{listed.title}</strong>
                    <small>{listed.open ? 'OPEN' : 'CLOSED'}</small>
                  </button>
                ))
              : applications.map((listed) => (
                  <button key={listed.id} type="button" aria-current={listed.id === selected} onClick={() => selectApplication(listed.id)}>
                    <strong>{listed.title}</strong>
                    <small>
                      {listed.player} · {listed.status}
                    </small>
                  </button>
                ))}
          </nav>
          <div class="rec-detail">{detail()}</div>
        </div>
      ) : (
        <ViewLoading />
      )}
    </section>
  );
}
