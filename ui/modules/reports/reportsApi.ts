// The reports as "/cases/reports" sends them, and the bodies of the actions on them.
import { caseId, textOr, textsIn, type CaseRecord } from '../../core/services';

export const REPORTS_PATH = '/cases/reports';

export const REPORT_STATUSES = ['OPEN', 'INVESTIGATING', 'RESOLVED', 'DISMISSED'] as const;

export interface Report extends CaseRecord {
  target: string;
  category: string;
  priority: string;
  created: string;
  reporter: string;
  description: string;
  evidence?: string;
  assigned: string;
  notes: string[];
  result: string;
  audit: string[];
}

/** A report as sent, each member read by its type; nothing without an id. */
export function readReport(entry: Record<string, unknown>): Report | undefined {
  const id = caseId(entry.id);
  if (id === undefined) return undefined;
  return {
    id,
    target: textOr(entry.target, ''),
    category: textOr(entry.category, ''),
    status: textOr(entry.status, ''),
    priority: textOr(entry.priority, ''),
    created: textOr(entry.created, ''),
    reporter: textOr(entry.reporter, ''),
    description: textOr(entry.description, ''),
    evidence: textOr(entry.evidence, undefined),
    assigned: textOr(entry.assigned, ''),
    notes: textsIn(entry.notes),
    result: textOr(entry.result, ''),
    audit: textsIn(entry.audit),
  };
}

/** What the search looks in. */
export const reportSearchText = (report: Report) => `${report.id} ${report.target} ${report.category}`;

/** How many reports of the whole list stand in each status, in the statuses' order. */
export const statusCounts = (reports: Report[]) =>
  REPORT_STATUSES.map((status) => ({ status, count: reports.filter((report) => report.status === status).length }));

type Id = Report['id'];
export const priorityBody = (id: Id, priority: string) => ({ id, action: 'priority', priority });
export const claimBody = (id: Id, assigned: string) => ({ id, action: 'claim', assigned, status: 'INVESTIGATING' });
export const noteBody = (id: Id, text: string) => ({ id, action: 'note', text });
/** Resolving or dismissing, with the outcome trimmed. */
export const closeBody = (id: Id, status: 'RESOLVED' | 'DISMISSED', outcome: string) => {
  const result = outcome.trim();
  return { id, action: 'status', result, status, text: result };
};
export const reopenBody = (id: Id) => ({ id, action: 'status', status: 'OPEN', result: '', text: '' });
