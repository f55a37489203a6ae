// The Reports page: how many reports stand in each status, the list with a
// search and a status filter, and the report selected, which staff
// prioritise, claim, annotate and close with a public outcome or reopen.
import { useState } from 'preact/hooks';
import { CaseError, CaseFilters, CaseHead, CaseItem, filterCases, useCaseView } from '../../core/services';
import { ReportDetail } from './ReportDetail';
import { readReport, REPORT_STATUSES, reportSearchText, REPORTS_PATH, statusCounts, type Report } from './reportsApi';
import './Reports.css';

export default function Reports(_: { staff: true }) {
  const cases = useCaseView<Report>(REPORTS_PATH, readReport);
  const [selected, setSelected] = useState<Report['id']>();
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState('ALL');
  const [note, setNote] = useState('');
  const [outcome, setOutcome] = useState('');
  const shown = filterCases(cases.items, status, search, reportSearchText);
  const report = cases.find(selected);

  const choose = (entry: Report) => {
    setSelected(entry.id);
    setNote('');
    setOutcome(entry.result);
  };

  return (
    <section class="rp-root case-root">
      <CaseHead class="rp-head" title="Report management" />
      <div class="rp-metrics">
        {statusCounts(cases.items).map(({ status: name, count }) => (
          <div key={name} class="rp-metric case-panel">
            <span class="case-small">{name}</span>
            <strong class="rp-count">{cases.settled ? count : '—'}</strong>
          </div>
        ))}
      </div>
      <CaseError text={cases.error} />
      <div class="rp-layout case-layout">
        <div class="rp-list case-list case-panel">
          <CaseFilters placeholder="Search reports" statuses={REPORT_STATUSES} search={search} status={status} onSearch={setSearch} onStatus={setStatus} />
          {shown.map((entry) => (
            <CaseItem key={entry.id} class="rp-item" chosen={entry.id === selected} onChoose={() => choose(entry)}>
              <span class="case-small">{entry.id}</span>
              <strong>
                {entry.target} · {entry.category}
              </strong>
              <span class="case-small">
                {entry.status} · {entry.priority}
              </span>
            </CaseItem>
          ))}
        </div>
        <div class="rp-detail case-detail case-panel">
          {report ? (
            <ReportDetail report={report} cases={cases} note={note} onNote={setNote} outcome={outcome} onOutcome={setOutcome} />
          ) : (
            <p>Select a report.</p>
          )}
        </div>
      </div>
    </section>
  );
}
