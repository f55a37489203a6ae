// The release drafts' backend calls on "/staff/releases", and the readers of
// their answers: a field of the wrong type counts as missing.
import { errorOr, listOf, numberOr, recordOf, requestRoutine, textOr, type FailureText } from '../../core/services';

export const ACTION_TIME_LIMIT_MS = 10_000;
/** The acknowledgement words the backend asks for before a local test; build settings, the backend's defaults. */
export const TEST_PUBLICATION_WORD = import.meta.env.VITE_RELEASE_TEST_WORD || 'LOCAL_NEWS_TEST';
export const NIGHTLY_TEST_WORD = import.meta.env.VITE_NIGHTLY_TEST_WORD || 'NIGHTLY_SIMULATION';

export const RELEASE_MODES = [
  ['nightly-restart', 'At nightly restart (default)'],
  ['scheduled', 'Specific date and time'],
  ['manual', 'Manual release'],
] as const;
export type ReleaseMode = (typeof RELEASE_MODES)[number][0];

export interface ReleaseData {
  version: string;
  title: string;
  clientNotes: string;
  serverNotes: string;
  newsTitle: string;
  newsBody: string;
  notification: string;
  mode: ReleaseMode;
  scheduledAt: string | null;
}

export const INITIAL_DATA: ReleaseData = {
  version: '',
  title: '',
  clientNotes: '',
  serverNotes: '',
  newsTitle: '',
  newsBody: '',
  notification: '',
  mode: 'nightly-restart',
  scheduledAt: null,
};

export interface ReleaseDraft {
  id: string;
  /** Sent back unchanged with every change. */
  revision: unknown;
  data: ReleaseData;
  testPublished: boolean;
  nightlyState: string | null;
  queueState: string | null;
}

export interface BackendFlags {
  queueEnabled: boolean;
  testPublicationEnabled: boolean;
  nightlyTestEnabled: boolean;
}

export const NO_FLAGS: BackendFlags = { queueEnabled: false, testPublicationEnabled: false, nightlyTestEnabled: false };

export interface ActionAnswer {
  draft: ReleaseDraft;
  alreadyPublished: boolean;
  trace: string[];
}

const isMode = (value: unknown): value is ReleaseMode => RELEASE_MODES.some(([mode]) => mode === value);

function readData(sent: unknown): ReleaseData {
  const data = recordOf(sent, 'release data');
  const text = (name: keyof ReleaseData) => textOr(data[name], '');
  return {
    version: text('version'),
    title: text('title'),
    clientNotes: text('clientNotes'),
    serverNotes: text('serverNotes'),
    newsTitle: text('newsTitle'),
    newsBody: text('newsBody'),
    notification: text('notification'),
    mode: isMode(data.mode) ? data.mode : INITIAL_DATA.mode,
    scheduledAt: textOr(data.scheduledAt, null),
  };
}

export function readDraft(sent: unknown): ReleaseDraft {
  const draft = recordOf(sent, 'draft');
  const id = textOr(draft.id, undefined) ?? String(numberOr(draft.id, ''));
  if (id === '') throw new Error('The draft has no id.');
  return {
    id,
    revision: draft.revision,
    data: readData(draft.data),
    testPublished: draft.testPublished === true,
    nightlyState: textOr(draft.nightlyState, null),
    queueState: textOr(draft.queueState, null),
  };
}

export function readList(sent: unknown): { drafts: ReleaseDraft[]; flags: BackendFlags } {
  const answer = recordOf(sent, 'answer');
  return {
    drafts: listOf(answer.drafts, 'draft').map(readDraft),
    flags: {
      queueEnabled: answer.queueEnabled === true,
      testPublicationEnabled: answer.testPublicationEnabled === true,
      nightlyTestEnabled: answer.nightlyTestEnabled === true,
    },
  };
}

export function readAction(sent: unknown): ActionAnswer {
  const answer = recordOf(sent, 'answer');
  const trace = Array.isArray(answer.trace) ? answer.trace.filter((step): step is string => typeof step === 'string') : [];
  return { draft: readDraft(answer.draft), alreadyPublished: answer.alreadyPublished === true, trace };
}

const apiErrorStatus: FailureText = { readsBody: false, text: (status) => `API error ${status}` };
const listCall = requestRoutine({ base: '/staff/releases', body: 'json', failure: apiErrorStatus });
const actionCall = requestRoutine({ base: '/staff/releases', timeoutMs: ACTION_TIME_LIMIT_MS, body: 'json', failure: errorOr(apiErrorStatus) });

export async function loadReleases(token: string, signal: AbortSignal) {
  return readList(await listCall('', { token, signal }));
}

/** One POST action; its body names the `action`. */
export async function releaseAction(token: string, body: { action: string } & Record<string, unknown>): Promise<ActionAnswer> {
  return readAction(await actionCall('', { token, body }));
}

/** The date-and-time field's text (year to minute, UTC) as the instant to send. */
export const scheduledInstant = (fieldText: string): string => new Date(`${fieldText}:00Z`).toISOString();
/** The field's text for a stored instant: year to minute, as stored in UTC. */
export const scheduledField = (scheduledAt: string | null): string => (scheduledAt ?? '').slice(0, 16);
