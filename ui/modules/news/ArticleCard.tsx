// One article of the list: its line, title and text, the picture while
// expanded, and for editors its buttons and history.
import type { Article, HistoryEntry } from './newsApi';
import { localDateTime } from './newsApi';
import { StoredPicture } from './StoredPicture';

export interface ShownHistory {
  id: string;
  entries: HistoryEntry[];
}

interface Props {
  article: Article;
  manage: boolean;
  expanded: boolean;
  saving: boolean;
  editBlocked: boolean;
  history: HistoryEntry[] | undefined;
  onExpand: () => void;
  onEdit: () => void;
  onArchive: () => void;
  onHistory: () => void;
}

const PREVIEW_CHARACTERS = 160;

/** The card's small line: kind, featured, status for editors, then the scheduled or publication time. */
function lineOf(article: Article, manage: boolean): string {
  let line = article.kind;
  if (article.featured) line += ' · ★';
  if (manage) line += ` · ${article.status}`;
  const time = article.status === 'Scheduled' && article.date ? article.date : article.publishedAt;
  if (time) line += ` · ${localDateTime(time)}`;
  return line;
}

export function ArticleCard({ article, manage, expanded, saving, editBlocked, history, onExpand, onEdit, onArchive, onHistory }: Props) {
  const body =
    expanded || article.body.length <= PREVIEW_CHARACTERS ? article.body : `${article.body.slice(0, PREVIEW_CHARACTERS)}…`;
  return (
    <article class="news-card">
      <p class="news-small">{lineOf(article, manage)}</p>
      <h2 class="news-title">{article.title}</h2>
      <p class="news-body">{body}</p>
      {expanded && article.hasImage && <StoredPicture article={article} />}
      <div class="control-row">
        <button type="button" class="control" aria-expanded={expanded} onClick={onExpand}>
          {expanded ? 'Close' : 'Read more'}
        </button>
        {manage && (
          <>
            <button type="button" class="control" disabled={editBlocked} onClick={onEdit}>
              Edit
            </button>
            <button type="button" class="control" disabled={saving || article.status === 'Archived'} onClick={onArchive}>
              Archive
            </button>
            <button type="button" class="control" aria-expanded={history !== undefined} onClick={onHistory}>
              History
            </button>
          </>
        )}
      </div>
      {manage && history && (
        <div class="news-history">
          {history.length === 0 ? (
            <p class="news-small">No history</p>
          ) : (
            history.map((entry) => (
              <p class="news-small" key={entry.id}>
                {`${localDateTime(entry.time)} · ${entry.actor} · ${entry.action} · rev. ${entry.revision} · ${entry.status}`}
              </p>
            ))
          )}
        </div>
      )}
    </article>
  );
}
