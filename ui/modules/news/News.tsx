// News publishing: every staff member reads the articles; those the backend
// names as editors also write, illustrate, schedule and archive them and read
// each article's history. The list is read at once and every 5 s; only the
// latest read's answer counts.
import { useEffect, useRef, useState } from 'preact/hooks';
import { failureText, useKeptFocus, useToken, type HostInputs } from '../../core/services';
import { ArticleCard, type ShownHistory } from './ArticleCard';
import { NewsEditor, type Edited } from './NewsEditor';
import {
  archiveArticle,
  instantOfLocal,
  KINDS,
  loadHistory,
  loadNews,
  localFieldText,
  NEW_ARTICLE,
  NEWS_INTERVAL_MS,
  PICTURE_LIMIT_BYTES,
  PICTURE_TYPES,
  saveArticle,
  type Article,
} from './newsApi';
import './News.css';

type Props = Pick<HostInputs, 'staff'>;

const PICTURE_REFUSED = 'PNG, JPEG or WebP, max. 400 KiB';

const readAsDataUrl = (file: File) =>
  new Promise<string>((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('Image read failed')));
    reader.onerror = () => reject(new Error('Image read failed'));
    reader.readAsDataURL(file);
  });

export default function News(_: Props) {
  const token = useToken();
  const [articles, setArticles] = useState<Article[]>([]);
  const [manage, setManage] = useState(false);
  const [answered, setAnswered] = useState(false);
  const [edited, setEdited] = useState<Edited | null>(null);
  const [kind, setKind] = useState('All');
  const [search, setSearch] = useState('');
  const [expanded, setExpanded] = useState<string | null>(null);
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);
  const [readingPicture, setReadingPicture] = useState(false);
  const [history, setHistory] = useState<ShownHistory | null>(null);
  const reads = useRef(0);
  // A closed editor or a button disabled while saving leaves the focus on the tool row's first control.
  const root = useRef<HTMLDivElement>(null);
  useKeptFocus(root, () => root.current?.querySelector<HTMLElement>('.news-tools input'), [edited === null, saving, readingPicture]);
  const lifetime = useRef(new AbortController());

  const read = async () => {
    const number = ++reads.current;
    const signal = lifetime.current.signal;
    try {
      const answer = await loadNews(token, signal);
      if (number !== reads.current) return;
      setArticles(answer.articles);
      setManage(answer.manage);
      setAnswered(true);
    } catch (failure) {
      if (number !== reads.current) return;
      setError(failureText(failure));
      setAnswered(true);
      setArticles([]);
      setManage(false);
    }
  };
  const latestRead = useRef(read);
  latestRead.current = read;

  useEffect(() => {
    lifetime.current = new AbortController();
    setArticles([]);
    setAnswered(false);
    setManage(false);
    setEdited(null);
    setHistory(null);
    setExpanded(null);
    setError('');
    void latestRead.current();
    const timer = setInterval(() => void latestRead.current(), NEWS_INTERVAL_MS);
    return () => {
      clearInterval(timer);
      reads.current += 1;
      lifetime.current.abort();
    };
  }, [token]);

  const refresh = () => {
    setError('');
    void read();
  };
  const edit = (article: Article) => {
    setError('');
    setEdited({ article: { ...article }, dateText: localFieldText(article.date) });
  };
  const change = (part: Partial<Article>) => setEdited((before) => before && { ...before, article: { ...before.article, ...part } });

  const pick = async (file: File | undefined) => {
    if (!file) return;
    if (file.size > PICTURE_LIMIT_BYTES || !PICTURE_TYPES.includes(file.type)) {
      setError(PICTURE_REFUSED);
      return;
    }
    setReadingPicture(true);
    setError('');
    try {
      const image = await readAsDataUrl(file);
      change({ image });
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setReadingPicture(false);
    }
  };

  const save = async () => {
    if (!edited || saving || readingPicture) return;
    let date: string | null = null;
    if (edited.article.status === 'Scheduled') {
      const instant = instantOfLocal(edited.dateText);
      if (instant === undefined) {
        setError('Choose publication time');
        return;
      }
      date = instant;
    }
    setSaving(true);
    setError('');
    try {
      await saveArticle(token, edited.article, date);
      await read();
      setEdited(null);
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSaving(false);
    }
  };

  const archive = async (article: Article) => {
    if (!window.confirm('Archive this article?')) return;
    setSaving(true);
    setError('');
    try {
      await archiveArticle(token, article);
      await read();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setSaving(false);
    }
  };

  const toggleHistory = async (article: Article) => {
    if (history?.id === article.id) {
      setHistory(null);
      return;
    }
    setError('');
    try {
      setHistory({ id: article.id, entries: await loadHistory(token, article.id) });
    } catch (failure) {
      setError(failureText(failure));
    }
  };

  const needle = search.toLowerCase();
  const shown = articles.filter(
    (article) => (kind === 'All' || article.kind === kind) && `${article.title} ${article.body}`.toLowerCase().includes(needle),
  );
  const idle = !saving && !readingPicture;
  return (
    <div class="news-module view-column" ref={root}>
      <p class="news-small">{manage ? 'CENTRAL EDITOR · Core API' : 'News · Read only'}</p>
      {error && (
        <div class="control-row">
          <p class="news-error" role="alert">
            {error}
          </p>
          <button type="button" class="control" onClick={refresh}>
            OK / Refresh
          </button>
        </div>
      )}
      <div class="news-tools control-row">
        <input class="control" type="search" aria-label="Search" placeholder="Search" value={search} onInput={(event) => setSearch(event.currentTarget.value)} />
        <select class="control" aria-label="Kind filter" value={kind} onChange={(event) => setKind(event.currentTarget.value)}>
          {['All', ...KINDS].map((option) => (
            <option key={option}>{option}</option>
          ))}
        </select>
        <button type="button" class="control" onClick={refresh}>
          Refresh
        </button>
        {manage && (
          <button type="button" class="control" disabled={!idle} onClick={() => setEdited({ article: { ...NEW_ARTICLE }, dateText: '' })}>
            New article
          </button>
        )}
      </div>
      {manage && edited && (
        <NewsEditor
          edited={edited}
          saving={saving}
          readingPicture={readingPicture}
          onChange={change}
          onDateText={(dateText) => setEdited((before) => before && { ...before, dateText })}
          onPick={(file) => void pick(file)}
          onSave={() => void save()}
          onCancel={() => setEdited(null)}
        />
      )}
      {shown.length === 0 ? (
        <p class="news-small">{answered ? 'No articles' : 'Loading…'}</p>
      ) : (
        shown.map((article) => (
          <ArticleCard
            key={article.id}
            article={article}
            manage={manage}
            expanded={expanded === article.id}
            saving={saving}
            editBlocked={!idle}
            history={history?.id === article.id ? history.entries : undefined}
            onExpand={() => setExpanded((before) => (before === article.id ? null : article.id))}
            onEdit={() => edit(article)}
            onArchive={() => void archive(article)}
            onHistory={() => void toggleHistory(article)}
          />
        ))
      )}
    </div>
  );
}
