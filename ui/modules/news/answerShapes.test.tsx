// Property test: any News answer is read or refused, and every article read
// draws as a card without throwing and without markup.
import fc from 'fast-check';
import { expect, it } from 'vitest';
import { answerShaped, checkDrawnAnswers, listOfShapes, plausible, PROPERTY_TIME_LIMIT_MS, shaped } from '../../test/hostileJson';
import { ArticleCard } from './ArticleCard';
import { readNews } from './newsApi';

const { text, number, flag, time } = plausible;
const article = shaped({ id: fc.oneof(text, number), title: text, body: text, kind: text, status: fc.constantFrom('Scheduled', 'Published'), date: fc.oneof(text, time), publishedAt: fc.oneof(text, time), featured: flag, hasImage: fc.constant(false) });
const answer = answerShaped({ articles: listOfShapes(article), manage: fc.oneof(flag, text) });

it('any News answer is read or refused; every article read draws as a card, without markup', async () => {
  await checkDrawnAnswers(
    'news',
    answer,
    readNews,
    (read) => (
      <>
        {read?.articles.map((entry, index) => (
          <ArticleCard key={index} article={entry} manage={read.manage} expanded={false} saving={false} editBlocked={false} history={[]} onExpand={() => undefined} onEdit={() => undefined} onArchive={() => undefined} onHistory={() => undefined} />
        ))}
      </>
    ),
    (read) => expect(document.querySelectorAll('article')).toHaveLength(read?.articles.length ?? 0),
  );
}, PROPERTY_TIME_LIMIT_MS);
