// Recruitment's data: positions with their application forms, applications
// with their review, as read from "/workflow/recruitment", the rules of the
// form builder and the changes the view posts.
import { isRecord, listOf, numberOr, randomUuid, recordOf, textOr, type WorkflowChange } from '../../core/services';

export const RECRUITMENT_PATH = '/workflow/recruitment';

export const QUESTION_KINDS = ['text', 'long', 'number', 'choice', 'boolean'] as const;
export const APPLICATION_STATUSES = ['Submitted', 'Under review', 'Interview', 'Decision pending', 'Accepted', 'Rejected'] as const;
export const RATINGS = ['0', '1', '2', '3', '4', '5'] as const;

export interface Question {
  id: string;
  label: string;
  kind: string;
  required: boolean;
  /** For a choice: one option a line; kept and sent for the other kinds too. */
  options: string;
}

export interface Position {
  id: string;
  title: string;
  description: string;
  /** Published and taking applications. */
  open: boolean;
  questions: Question[];
}

export interface Application {
  id: string;
  title: string;
  player: string;
  status: string;
  rating: number;
  answers: { label: string; value: string }[];
  notes: string[];
  audit: string[];
  messages: { author: string; text: string }[];
}

export interface RecruitmentData {
  positions: Position[];
  applications: Application[];
}

export const NO_RECRUITMENT: RecruitmentData = { positions: [], applications: [] };

const text = (value: unknown) => textOr(value, '');
const texts = (value: unknown) => (Array.isArray(value) ? value.filter((line): line is string => typeof line === 'string') : []);
/** The objects of a list; anything else, or an entry not an object, shows as nothing. */
const records = (value: unknown): Record<string, unknown>[] => (Array.isArray(value) ? value.filter(isRecord) : []);

const readQuestion = (entry: Record<string, unknown>): Question => ({
  id: text(entry.id),
  label: text(entry.label),
  kind: text(entry.kind),
  required: entry.required === true,
  options: text(entry.options),
});

const readPosition = (entry: Record<string, unknown>): Position => ({
  id: text(entry.id),
  title: text(entry.title),
  description: text(entry.description),
  open: entry.open === true,
  questions: records(entry.questions).map(readQuestion),
});

const readApplication = (entry: Record<string, unknown>): Application => ({
  id: text(entry.id),
  title: text(entry.title),
  player: text(entry.player),
  status: text(entry.status),
  rating: numberOr(entry.rating, 0),
  answers: records(entry.answers).map((answer) => ({ label: text(answer.label), value: text(answer.value) })),
  notes: texts(entry.notes),
  audit: texts(entry.audit),
  messages: records(entry.messages).map((message) => ({ author: text(message.author), text: text(message.text) })),
});

/** The read answer: both lists, each member by its type; a missing list is empty. */
export function readRecruitment(sent: unknown): RecruitmentData {
  const answer = recordOf<{ positions?: unknown; applications?: unknown }>(sent, 'answer');
  return {
    positions: listOf<Record<string, unknown>>(answer.positions, 'position').map(readPosition),
    applications: listOf<Record<string, unknown>>(answer.applications, 'application').map(readApplication),
  };
}

export const freshPosition = (): Position => ({ id: randomUuid(), title: '', description: '', open: false, questions: [] });

export const freshQuestion = (): Question => ({ id: randomUuid(), label: '', kind: 'text', required: true, options: '' });

const blank = (value: string) => value.trim() === '';

/** "Save position" needs a title, a label on every question and options on every choice. */
export const canSavePosition = (position: Position) =>
  !blank(position.title) &&
  position.questions.every((question) => !blank(question.label) && (question.kind !== 'choice' || !blank(question.options)));

/** The whole position with its form, texts as typed. */
export const positionChange = ({ id, title, description, open, questions }: Position): WorkflowChange => ({
  action: 'position',
  position: {
    id,
    title,
    description,
    open,
    questions: questions.map(({ id: question, label, kind, required, options }) => ({ id: question, label, kind, required, options })),
  },
});

export const statusChange = (id: string, status: string): WorkflowChange => ({ action: 'status', id, status });
export const ratingChange = (id: string, rating: number): WorkflowChange => ({ action: 'rating', id, rating });
export const noteChange = (id: string, draft: string): WorkflowChange => ({ action: 'note', id, text: draft.trim() });
export const messageChange = (id: string, draft: string): WorkflowChange => ({ action: 'message', id, text: draft.trim() });
