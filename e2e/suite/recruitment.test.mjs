// Recruitment: a position built with three questions of different kinds and
// published, then a seeded application reviewed with a status, a rating and
// an internal note, each checked in what the devserver holds.
import assert from 'node:assert/strict';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { Key } from '../lib/keyboard.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const PATH = '/workflow/recruitment';
const BUILDER = '.rec-builder';

const stored = () => t.backend.readAs('admin', PATH);

/** The field of the label with this text, under `within`. */
async function field(ui, label, within) {
  const element = await ui.find('label', { text: label, within, partial: true });
  return element.findElement({ css: 'input, textarea, select' });
}

async function choose(ui, select, value) {
  await (await ui.find(`${select} option`, { text: value })).click();
}

t.scenario('a position with three questions of different kinds is published, and a seeded application is reviewed', async () => {
  const ui = await signIn(t.driver, 'admin');
  await ui.openModule('Recruitments');
  await ui.find('.rec-list button');
  await expectAccessible(ui, 'Recruitments');

  await ui.press('+ New position');
  await ui.find(`${BUILDER} h3`, { text: 'Form builder' });
  await ui.type(await field(ui, 'Position title', BUILDER), 'Event helper');
  await ui.type(await field(ui, 'Requirements / description', BUILDER), 'Weekends, two hours.');
  for (let added = 0; added < 3; added += 1) await ui.press('+ Add question', { within: BUILDER });
  const questions = [
    { label: 'Why do you want to help?', kind: 'long' },
    { label: 'Which day suits you?', kind: 'choice', options: 'Saturday\nSunday' },
    { label: 'Have you hosted an event?', kind: 'boolean' },
  ];
  for (const [index, question] of questions.entries()) {
    const block = `${BUILDER} .rec-question:nth-of-type(${index + 1})`;
    await ui.type(await field(ui, `Question ${index + 1}`, block), question.label);
    await choose(ui, `select[aria-label="Kind of question ${index + 1}"]`, question.kind);
    if (question.options) {
      // One option a line, each line ended by the Enter key as a user types it.
      const options = await field(ui, 'Options (one per line)', block);
      await options.sendKeys(...question.options.split('\n').flatMap((line, index) => (index === 0 ? [line] : [Key.ENTER, line])));
    }
  }
  await (await field(ui, 'Published', BUILDER)).click();
  await expectAccessible(ui, 'Form builder');
  await ui.press('Save position', { within: BUILDER });
  await ui.gone(BUILDER);
  await ui.find('.rec-detail h3', { text: 'Event helper' });
  await ui.find('.rec-list button', { text: 'Event helperOPEN' });

  const saved = (await stored()).positions.find((position) => position.title === 'Event helper');
  assert.equal(saved.open, true);
  assert.deepEqual(
    saved.questions.map(({ label, kind, required, options }) => ({ label, kind, required, ...(options ? { options } : {}) })),
    questions.map((question) => ({ ...question, required: true })),
  );

  const application = (await stored()).applications.find((entry) => entry.status === 'Submitted');
  await ui.press(`Applications (${(await stored()).applications.length})`);
  await (await ui.find('.rec-list button', { text: `${application.title}${application.player} · Submitted`, partial: true })).click();
  await ui.find('.rec-detail h3', { text: `${application.title} · Submitted` });
  await expectAccessible(ui, 'Application review');

  await choose(ui, 'select[aria-label="Status"]', 'Under review');
  await ui.find('.rec-detail h3', { text: `${application.title} · Under review` });
  await choose(ui, 'select[aria-label="Rating"]', '4');
  await ui.type(await ui.find('textarea[aria-label="Note"]'), '  Strong answers, invite to an interview.  ');
  await ui.press('Add note');
  await ui.find('.rec-detail p', { text: 'Strong answers, invite to an interview.' });
  await waitFor(
    async () => {
      const reviewed = (await stored()).applications.find((entry) => entry.id === application.id);
      return reviewed.status === 'Under review' && reviewed.rating === 4 && reviewed.notes.at(-1) === 'Strong answers, invite to an interview.';
    },
    { what: 'the review stored' },
  );
  assert.equal(await ui.value(await ui.find('textarea[aria-label="Note"]')), '');
});
