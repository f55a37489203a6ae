// Property test: any News answer is read or refused, and every article read
// draws as a card without throwing and without markup.
import { render } from '@testing-library/preact';
import fc from 'fast-check';
import { expect, it } from 'vitest';
import { asSent, checkShapes, expectNoInjectedMarkup, listOfShapes, plausible, PROPERTY_TIME_LIMIT_MS, readsOrRefuses, shaped } from '../../test/hostileJson';
import { ArticleCard } from './ArticleCard';
import { readNews, type Article } from './newsApi';

const { text, number, flag, time } = plausible;
const article = shaped({ id: fc.oneof(text, number), title: text, body: text, kind: text, status: fc.constantFrom('Scheduled', 'Published'), date: fc.oneof(text, time), publishedAt: fc.oneof(text, time), featured: flag, hasImage: fc.constant(false) });
const answer = shaped({ articles: listOfShapes(article), manage: fc.oneof(flag, text) }).map(asSent);

it('any News answer is read or refused; every article read draws as a card, without markup', async () => {
  const card = (shown: Article[], manage: boolean) => (
    <>
      {shown.map((entry, index) => (
        <ArticleCard key={index} article={entry} manage={manage} expanded={false} saving={false} editBlocked={false} history={[]} onExpand={() => undefined} onEdit={() => undefined} onArchive={() => undefined} onHistory={() => undefined} />
      ))}
    </>
  );
  const view = render(card([], false));
  await checkShapes('news', answer, (sent) => {
    const read = readsOrRefuses(() => readNews(sent));
    view.rerender(card(read?.articles ?? [], read?.manage ?? false));
    expect(document.querySelectorAll('article')).toHaveLength(read?.articles.length ?? 0);
    expectNoInjectedMarkup();
  });
  view.unmount();
}, PROPERTY_TIME_LIMIT_MS);
