// Property test: any notices answer is read or refused, and what is read
// draws in the dialog without throwing and without markup.
import { render } from '@testing-library/preact';
import { expect, it } from 'vitest';
import {
  asSent,
  checkShapes,
  expectNoInjectedMarkup,
  listOfShapes,
  plausible,
  PROPERTY_TIME_LIMIT_MS,
  readsOrRefuses,
  shaped,
} from '../../test/hostileJson';
import { isUnread, readNotices } from './notices';
import { NoticesDialog } from './NoticesDialog';

const { text, number, flag } = plausible;
const answer = shaped({ notices: listOfShapes(shaped({ id: text, text, read: flag }), 6), id: number }).map(asSent);

it('any notices answer is read or refused; the dialog draws what is read, without markup', async () => {
  const dialog = (notices: ReturnType<typeof readNotices> | undefined) => (
    <NoticesDialog notices={notices} unread={notices?.filter(isUnread).length ?? 0} error="" onMarkAll={() => undefined} onClose={() => undefined} />
  );
  const view = render(dialog(undefined));
  await checkShapes('notices', answer, (sent) => {
    const notices = readsOrRefuses(() => readNotices(sent));
    view.rerender(dialog(notices));
    expect(document.querySelectorAll('.com-message')).toHaveLength(notices?.length ?? 0);
    expectNoInjectedMarkup();
  });
  view.unmount();
}, PROPERTY_TIME_LIMIT_MS);
