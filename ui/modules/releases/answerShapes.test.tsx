// Property test: any list answer is read or refused; every draft read has its
// fields of their types and fills the form without markup.
import { render } from '@testing-library/preact';
import fc from 'fast-check';
import { expect, it } from 'vitest';
import { asSent, checkShapes, expectNoInjectedMarkup, listOfShapes, plausible, PROPERTY_TIME_LIMIT_MS, readsOrRefuses, shaped } from '../../test/hostileJson';
import { statusOf } from './releaseRules';
import { ReleaseForm } from './ReleaseForm';
import { INITIAL_DATA, readList, type ReleaseData } from './releasesApi';

const { text, number, flag, time } = plausible;
const data = shaped({ version: text, title: text, clientNotes: text, newsTitle: text, notification: text, mode: fc.constantFrom('manual', 'scheduled', 'x'), scheduledAt: time });
const draft = shaped({ id: fc.oneof(text, number), revision: number, data, testPublished: flag, nightlyState: fc.oneof(text, time), queueState: fc.oneof(text, time) });
const answer = shaped({ drafts: listOfShapes(draft), queueEnabled: fc.oneof(flag, text), testPublicationEnabled: flag, nightlyTestEnabled: flag }).map(asSent);

it('any releases answer is read or refused; the form draws every draft read, without markup', async () => {
  const form = (shown: ReleaseData) => (
    <ReleaseForm form={shown} dateText="" disabled={false} busy={false} onChange={() => undefined} onDateText={() => undefined} onSave={() => undefined} />
  );
  const view = render(form(INITIAL_DATA));
  await checkShapes('releases', answer, (sent) => {
    for (const read of readsOrRefuses(() => readList(sent))?.drafts ?? []) {
      expect(typeof read.id).toBe('string');
      expect(typeof read.data.version).toBe('string');
      expect(statusOf(read)).toMatch(/^(Publication .*|Nightly .*|Test published|Draft)$/s);
      view.rerender(form(read.data));
      expectNoInjectedMarkup();
    }
  });
  view.unmount();
}, PROPERTY_TIME_LIMIT_MS);
