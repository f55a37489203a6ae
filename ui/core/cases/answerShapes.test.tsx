// Property test: any tickets or reports answer is read or refused, and the
// detail of every case read draws without throwing and without markup.
import { render } from '@testing-library/preact';
import type { ComponentChild } from 'preact';
import { it } from 'vitest';
import { ReportDetail } from '../../modules/reports/ReportDetail';
import { readReport } from '../../modules/reports/reportsApi';
import { TicketDetail } from '../../modules/tickets/TicketDetail';
import { EMPTY_DRAFT, readTicket } from '../../modules/tickets/ticketsApi';
import { asSent, checkShapes, expectNoInjectedMarkup, listOfShapes, plausible, PROPERTY_TIME_LIMIT_MS, readsOrRefuses, shaped } from '../../test/hostileJson';
import { readItems, type CaseRecord, type CaseView } from './caseView';

const { text, number, flag } = plausible;
const id = text.map((value) => value || 'x');
const texts = listOfShapes(text);
const message = shaped({ author: text, at: text, text, internal: flag, attachment: text, filename: text });
const ticket = shaped({ id, subject: text, player: text, status: text, priority: text, punishment: text, assigned: text, messages: listOfShapes(message), audit: texts });
// No `evidence`: a picture is an element, and only a picture address becomes one.
const report = shaped({ id: number, target: text, category: text, status: text, priority: text, created: text, reporter: text, description: text, assigned: text, notes: texts, result: text, audit: texts });

const inert = <T extends CaseRecord>(): CaseView<T> => ({ items: [], settled: true, error: '', setError: () => undefined, find: () => undefined, act: async () => false });

it.each([
  ['tickets', ticket, readTicket, (entry: ReturnType<typeof readTicket>) => <TicketDetail ticket={entry!} cases={inert()} draft={EMPTY_DRAFT} onDraft={() => undefined} />],
  ['reports', report, readReport, (entry: ReturnType<typeof readReport>) => <ReportDetail report={entry!} cases={inert()} note="" onNote={() => undefined} outcome="" onOutcome={() => undefined} />],
] as const)('any %s answer is read or refused, and each case read draws without markup', async (name, shape, read, detail) => {
  const view = render(<div />);
  await checkShapes(name, shaped({ items: listOfShapes(shape, 3) }).map(asSent), (sent) => {
    const items = readsOrRefuses(() => readItems(sent, read as (entry: Record<string, unknown>) => CaseRecord | undefined)) ?? [];
    for (const entry of items) {
      view.rerender((detail as (entry: CaseRecord) => ComponentChild)(entry));
      expectNoInjectedMarkup();
    }
  }, 1_000);
  view.unmount();
}, PROPERTY_TIME_LIMIT_MS);
