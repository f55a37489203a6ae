// Property test: any notices answer is read or refused, and what is read
// draws in the dialog without throwing and without markup.
import { expect, it } from 'vitest';
import { answerShaped, checkDrawnAnswers, listOfShapes, plausible, PROPERTY_TIME_LIMIT_MS, shaped } from '../../test/hostileJson';
import { isUnread, readNotices } from './notices';
import { NoticesDialog } from './NoticesDialog';

const { text, number, flag } = plausible;
const answer = answerShaped({ notices: listOfShapes(shaped({ id: text, text, read: flag }), 6), id: number });

it('any notices answer is read or refused; the dialog draws what is read, without markup', async () => {
  await checkDrawnAnswers(
    'notices',
    answer,
    readNotices,
    (notices) => (
      <NoticesDialog notices={notices} unread={notices?.filter(isUnread).length ?? 0} error="" onMarkAll={() => undefined} onClose={() => undefined} />
    ),
    (notices) => expect(document.querySelectorAll('.com-message')).toHaveLength(notices?.length ?? 0),
  );
}, PROPERTY_TIME_LIMIT_MS);
