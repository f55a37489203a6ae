// Property tests: any recruitment answer is read or refused; every position
// read opens in the form builder and every application read in its review
// without throwing and without markup, and the page itself lives through a
// backend of any shape.
import { fireEvent, screen } from '@testing-library/preact';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { fakeBackend } from '../../test/fakeBackend';
import { answerShaped, checkDrawnAnswers, checkShapes, expectNoInjectedMarkup, listOfShapes, plausible, PROPERTY_TIME_LIMIT_MS, shaped } from '../../test/hostileJson';
import { renderModule } from '../../test/renderModule';
import { elapse, useFakeTime } from '../../test/time';
import { ApplicationReview } from './ApplicationReview';
import { FormBuilder } from './FormBuilder';
import Recruitment from './Recruitment';
import { APPLICATION_STATUSES, QUESTION_KINDS, readRecruitment, type RecruitmentData } from './recruitment';

const { text, number, flag } = plausible;
const texts = listOfShapes(text, 3);
const question = shaped({ id: text, label: text, kind: fc.oneof(fc.constantFrom(...QUESTION_KINDS), text), required: flag, options: text });
const position = shaped({ id: text, title: text, description: text, open: flag, questions: listOfShapes(question) });
const application = shaped({
  id: text,
  title: text,
  player: text,
  status: fc.oneof(fc.constantFrom(...APPLICATION_STATUSES), text),
  rating: fc.oneof(fc.integer({ min: 0, max: 5 }), number),
  answers: listOfShapes(shaped({ label: text, value: text })),
  notes: texts,
  audit: texts,
  messages: listOfShapes(shaped({ author: text, text })),
});
const answer = answerShaped({ positions: listOfShapes(position, 3), applications: listOfShapes(application, 3) });

const ignore = () => undefined;

it('any recruitment answer is read or refused; every position and application read draws, without markup', async () => {
  // A fresh builder for every answer: it keeps its draft from the position it opened on.
  let drawn = 0;
  await checkDrawnAnswers(
    'recruitment',
    answer,
    readRecruitment,
    (read) => {
      drawn += 1;
      return (
        <>
          {read?.positions.map((entry, index) => <FormBuilder key={`${drawn}-${index}`} position={entry} onSave={ignore} onCancel={ignore} />)}
          {read?.applications.map((entry, index) => (
            <ApplicationReview
              key={index}
              application={entry}
              noteDraft=""
              messageDraft=""
              onNoteDraft={ignore}
              onMessageDraft={ignore}
              onStatus={ignore}
              onRating={ignore}
              onAddNote={ignore}
              onSend={ignore}
            />
          ))}
        </>
      );
    },
    (read?: RecruitmentData) => {
      // One block a builder question, a review answer and a conversation message.
      const blocks = (read?.positions ?? []).reduce((sum, entry) => sum + entry.questions.length, 0) +
        (read?.applications ?? []).reduce((sum, entry) => sum + entry.answers.length + entry.messages.length, 0);
      expect(document.querySelectorAll('.rec-question')).toHaveLength(blocks);
      expect(document.querySelectorAll('select[aria-label="Rating"]')).toHaveLength(read?.applications.length ?? 0);
    },
    1_000,
  );
}, PROPERTY_TIME_LIMIT_MS);

describe('the Recruitment page over a backend of any shape', () => {
  useFakeTime();

  // The whole way, request to drawing, on both tabs with the first entry
  // open: fewer shapes, each a poll of 5 s.
  it('never throws out of the page nor puts markup into it', async () => {
    let sent: unknown = { positions: [], applications: [] };
    const backend = fakeBackend((call) => ({ status: 200, body: call.method === 'GET' ? sent : {} }));
    const ui = renderModule(<Recruitment staff />, { token: 'tok-1' });
    await elapse(0);
    let shown = 0;
    await checkShapes(
      'recruitment page',
      answer,
      async (next) => {
        sent = next;
        await elapse(5_000);
        // Each answer on the other tab, with its first entry chosen when it has one.
        shown += 1;
        fireEvent.click(screen.getByRole('button', { name: shown % 2 ? /^Applications/ : 'Positions' }));
        const first = document.querySelector<HTMLButtonElement>('.rec-list button');
        if (first) fireEvent.click(first);
        await elapse(0);
        expectNoInjectedMarkup();
      },
      800,
    );
    expect(backend.count('GET /workflow/recruitment')).toBeGreaterThan(800);
    ui.unmount();
  }, PROPERTY_TIME_LIMIT_MS);
});
