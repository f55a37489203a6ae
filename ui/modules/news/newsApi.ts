// The News calls on "/news" and the readers of their answers: a field of the
// wrong type counts as missing.
import { isRecord, jsonCall, listOf, numberOr, recordOf, restBase, textOr, timedFetch } from '../../core/services';

export const NEWS_INTERVAL_MS = 5_000;
export const NEWS_TIME_LIMIT_MS = 10_000;
export const KINDS = ['News', 'Changelog', 'Announcement'] as const;
export const STATES = ['Draft', 'Published', 'Scheduled', 'Archived'] as const;
export const PICTURE_TYPES = ['image/png', 'image/jpeg', 'image/webp'];
export const PICTURE_LIMIT_BYTES = 409_600;

export interface Article {
  id: string;
  title: string;
  body: string;
  kind: string;
  status: string;
  date: string;
  publishedAt: string;
  featured: boolean;
  hasImage: boolean;
  updatedAt: string;
  revision?: unknown;
  /** Editor only: a newly chosen picture as a data URL, null to remove the stored one, absent to keep it. */
  image?: string | null;
}

export const NEW_ARTICLE: Article = {
  id: '',
  title: '',
  body: '',
  kind: 'News',
  status: 'Draft',
  date: '',
  publishedAt: '',
  featured: false,
  hasImage: false,
  updatedAt: '',
};

export interface HistoryEntry {
  id: string;
  time: string;
  actor: string;
  action: string;
  revision: string;
  status: string;
}

const text = (value: unknown) => textOr(value, '');
const textOrNumber = (value: unknown) => textOr(value, undefined) ?? String(numberOr(value, ''));

function readArticle(entry: Record<string, unknown>): Article {
  return {
    id: textOrNumber(entry.id),
    title: text(entry.title),
    body: text(entry.body),
    kind: text(entry.kind),
    status: text(entry.status),
    date: text(entry.date),
    publishedAt: text(entry.publishedAt),
    featured: entry.featured === true,
    hasImage: entry.hasImage === true,
    updatedAt: text(entry.updatedAt),
    revision: entry.revision,
  };
}

export function readNews(sent: unknown): { articles: Article[]; manage: boolean } {
  const answer = recordOf(sent, 'answer');
  return { articles: listOf<Record<string, unknown>>(answer.articles, 'article').map(readArticle), manage: answer.manage === true };
}

export function readHistory(sent: unknown): HistoryEntry[] {
  const answer = recordOf(sent, 'answer');
  return listOf<Record<string, unknown>>(answer.history, 'history entry').map((entry) => {
    const metadata = isRecord(entry.metadata) ? entry.metadata : {};
    return {
      id: textOrNumber(entry.id),
      time: text(entry.time),
      actor: text(entry.actor),
      action: text(entry.action),
      revision: textOrNumber(metadata.revision),
      status: text(metadata.status),
    };
  });
}

/** A failed status fails with the answer's `error` when it can be read, else "API " and the status. */
async function newsCall(path: string, token: string, signal?: AbortSignal, body?: object): Promise<unknown> {
  return timedFetch(`${restBase()}/news${path}`, { ...jsonCall(token, body), timeoutMs: NEWS_TIME_LIMIT_MS, signal }, async (response) => {
    if (!response.ok) {
      const answer: unknown = await response.json().catch(() => undefined);
      const error = isRecord(answer) ? answer.error : undefined;
      throw new Error(typeof error === 'string' && error !== '' ? error : `API ${response.status}`);
    }
    return response.status === 204 ? undefined : response.json();
  });
}

export const loadNews = async (token: string, signal: AbortSignal) => readNews(await newsCall('', token, signal));
export const loadHistory = async (token: string, id: string) => readHistory(await newsCall(`/${encodeURIComponent(id)}/history`, token));
export async function loadPicture(token: string, id: string, signal: AbortSignal): Promise<string> {
  const picture = textOr(recordOf(await newsCall(`/${encodeURIComponent(id)}/image`, token, signal), 'answer').image, undefined);
  if (picture === undefined) throw new Error('The picture is missing.');
  return picture;
}
export const saveArticle = (token: string, article: Article, date: string | null) => newsCall('', token, undefined, { action: 'save', ...article, date });
export const archiveArticle = (token: string, article: Article) =>
  newsCall('', token, undefined, { action: 'archive', id: article.id, revision: article.revision });

/** A stored instant as the text of a local date-and-time field, to the minute; empty for none. */
export function localFieldText(date: string): string {
  const instant = new Date(date);
  if (date === '' || Number.isNaN(instant.getTime())) return '';
  return new Date(instant.getTime() - instant.getTimezoneOffset() * 60_000).toISOString().slice(0, 16);
}

/** A local date-and-time field's text as a UTC instant; undefined when it is no valid date. */
export function instantOfLocal(fieldText: string): string | undefined {
  const instant = new Date(fieldText);
  return fieldText === '' || Number.isNaN(instant.getTime()) ? undefined : instant.toISOString();
}

/** A date-time as the viewer's local date and time. */
export const localDateTime = (date: string): string => new Date(date).toLocaleString();
