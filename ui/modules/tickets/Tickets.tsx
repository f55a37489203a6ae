// The Ticket page: the players' support requests listed with a search and a
// status filter beside the conversation of the one selected, which staff
// answer, annotate, re-prioritise and claim.
import { useState } from 'preact/hooks';
import { CaseError, CaseFilters, CaseHead, CaseItem, filterCases, useCaseView, ViewLoading } from '../../core/services';
import { TicketDetail } from './TicketDetail';
import { EMPTY_DRAFT, readTicket, TICKET_STATUSES, ticketSearchText, TICKETS_PATH, type Draft, type Ticket } from './ticketsApi';
import './Tickets.css';

export default function Tickets(_: { staff: true }) {
  const cases = useCaseView<Ticket>(TICKETS_PATH, readTicket);
  const [selected, setSelected] = useState<Ticket['id']>();
  // Kept here, so that it outlives a poll that hides the composer; a selection empties it.
  const [draft, setDraft] = useState<Draft>(EMPTY_DRAFT);
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState('ALL');
  const shown = filterCases(cases.items, status, search, ticketSearchText);
  const ticket = cases.find(selected);

  return (
    <section class="tk-root case-root">
      <CaseHead class="tk-head" title="Ticket management" />
      <CaseError text={cases.error} />
      <div class="tk-layout case-layout">
        <div class="tk-list case-list case-panel">
          <CaseFilters placeholder="Search tickets" statuses={TICKET_STATUSES} search={search} status={status} onSearch={setSearch} onStatus={setStatus} />
          {!cases.settled && <ViewLoading look="plain" />}
          {cases.settled && cases.items.length === 0 && <p>No tickets yet</p>}
          {shown.map((entry) => (
            <CaseItem
              key={entry.id}
              class="tk-item"
              chosen={entry.id === selected}
              onChoose={() => {
                setSelected(entry.id);
                setDraft(EMPTY_DRAFT);
              }}
            >
              <span class="case-small">
                {entry.id} · {entry.player}
              </span>
              <strong>{entry.subject}</strong>
              <span class="case-small">
                {entry.status} · {entry.priority}
              </span>
            </CaseItem>
          ))}
        </div>
        <div class="tk-detail case-detail case-panel">
          {ticket ? <TicketDetail ticket={ticket} cases={cases} draft={draft} onDraft={setDraft} /> : <p>Select or create a ticket.</p>}
        </div>
      </div>
    </section>
  );
}
