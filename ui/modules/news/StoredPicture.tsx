// An article's stored picture, fetched from the backend and again whenever
// the article's id, hasImage or updatedAt changes; "Image unavailable" when
// fetching fails. An answer that arrives after the picture's place has gone is dropped.
import { useEffect, useState } from 'preact/hooks';
import { useToken } from '../../core/services';
import { loadPicture, type Article } from './newsApi';

type Fetched = { state: 'waiting' } | { state: 'shown'; source: string } | { state: 'failed' };

export function StoredPicture({ article }: { article: Pick<Article, 'id' | 'hasImage' | 'updatedAt' | 'title'> }) {
  const token = useToken();
  const [fetched, setFetched] = useState<Fetched>({ state: 'waiting' });
  const { id, hasImage, updatedAt } = article;
  useEffect(() => {
    setFetched({ state: 'waiting' });
    if (!hasImage || id === '') return;
    const place = new AbortController();
    loadPicture(token, id, place.signal).then(
      (source) => !place.signal.aborted && setFetched({ state: 'shown', source }),
      () => !place.signal.aborted && setFetched({ state: 'failed' }),
    );
    return () => place.abort();
  }, [token, id, hasImage, updatedAt]);
  if (fetched.state === 'failed') return <p class="news-small">Image unavailable</p>;
  if (fetched.state === 'waiting') return null;
  return <img class="news-picture" src={fetched.source} alt={article.title} />;
}
