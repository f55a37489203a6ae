// The task boards: a task created in the dialog, moved by the keyboard (and
// by drag and drop in Chromium), changed meanwhile by a second person, and
// deleted only once the system's confirmation is accepted.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { Key, keyboard } from '../lib/keyboard.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const STAGES = ['Backlog', 'To do', 'In progress', 'Review', 'Done'];
const DIALOG = 'dialog.boards-overlay';
const column = (stage) => `.boards-column[aria-labelledby="boards-stage-${STAGES.indexOf(stage)}"]`;

/** The task of this title as the devserver holds it, read as the moderator would. */
async function storedTask(title) {
  const { tasks } = await t.backend.readAs('moderator', '/workflow/boards');
  return tasks.find((task) => task.title === title);
}

const cardIn = (ui, stage, title) => ui.find(`${column(stage)} .boards-task`, { text: title, partial: true });

async function openBoard() {
  const ui = await signIn(t.driver, 'admin');
  await ui.openModule('Boards');
  await ui.find('.boards-progress');
  return ui;
}

/** Creates a task through "+ New task", typing its title into the field the dialog opens on. */
async function createTask(ui, title) {
  await ui.press('+ New task', { within: '.boards-toolbar' });
  await ui.find(`${DIALOG} h2`, { text: 'Task details' });
  const keys = keyboard(t.driver);
  await keys.expectFocus((focused) => focused.tag === 'input' && focused.inDialog, 'the title field');
  await keys.press(title);
  await ui.press('Save task', { within: DIALOG });
  await ui.gone(DIALOG);
  return cardIn(ui, 'Backlog', title);
}

async function ctrl(key) {
  await t.driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

async function expectStage(ui, title, stage) {
  await cardIn(ui, stage, title);
  await waitFor(async () => (await storedTask(title))?.stage === stage, { what: `"${title}" stored in ${stage}` });
}

t.scenario('a task is created, moved by Ctrl+Right to "In progress", renamed by a second person, and deleted after confirming', async () => {
  const ui = await openBoard();
  await expectAccessible(ui, 'Boards');
  const title = `Whitelist ${randomUUID().slice(0, 8)}`;
  await ui.press('+ New task', { within: '.boards-toolbar' });
  await ui.find(`${DIALOG} h2`, { text: 'Task details' });
  await expectAccessible(ui, 'Task dialog');
  await ui.press('Cancel', { within: DIALOG });
  await ui.gone(DIALOG);
  await createTask(ui, title);
  assert.equal((await storedTask(title)).stage, 'Backlog');

  // By the keyboard alone: Tab to the card, then Ctrl+Right twice; the card keeps the focus.
  const keys = keyboard(t.driver);
  await keys.tabTo((focused) => focused.tag === 'button' && focused.text.includes(title), 'the new card');
  await ctrl(Key.ARROW_RIGHT);
  await expectStage(ui, title, 'To do');
  await keys.expectFocus((focused) => focused.text.includes(title), 'the moved card');
  await ctrl(Key.ARROW_RIGHT);
  await expectStage(ui, title, 'In progress');
  await keys.expectFocus((focused) => focused.text.includes(title), 'the moved card');
  const progress = await ui.text('.boards-progress');
  assert.match(progress, /^\d+ \/ \d+ completed$/);

  // A second person renames it; the open board shows it at its next read.
  const moderator = await t.backend.tokenFor('moderator');
  const renamed = `${title} (renamed)`;
  const listed = await storedTask(title);
  const answer = await t.backend.api('/workflow/boards', {
    method: 'POST',
    token: moderator,
    body: { action: 'task', id: listed.id, task: { ...listed, title: renamed } },
  });
  assert.equal(answer.status, 200);
  const card = await cardIn(ui, 'In progress', renamed);
  await card.click();
  await (await ui.find(`${DIALOG} summary`, { text: 'Activity history' })).click();
  await ui.find(`${DIALOG} li`, { text: 'moderator renamed it to', partial: true });
  await ui.find(`${DIALOG} li`, { text: 'admin moved it from To do to In progress', partial: true });

  // Declining the confirmation keeps it; accepting deletes it.
  await ui.press('Delete', { within: DIALOG });
  let prompt = await t.driver.wait(() => t.driver.switchTo().alert().catch(() => false), 5_000);
  assert.equal(await prompt.getText(), 'Delete this task?');
  await prompt.dismiss();
  await ui.find(`${DIALOG} h2`, { text: 'Task details' });
  assert.ok(await storedTask(renamed), 'a declined confirmation deletes nothing');

  await ui.press('Delete', { within: DIALOG });
  prompt = await t.driver.wait(() => t.driver.switchTo().alert().catch(() => false), 5_000);
  await prompt.accept();
  await ui.gone(DIALOG);
  await ui.gone('.boards-task', { text: renamed, partial: true });
  assert.equal(await storedTask(renamed), undefined);
}, { timeoutMs: 120_000 });

/** Drags a card onto a column with the engine's own drag events. */
async function dragTo(card, stage) {
  const target = await t.driver.findElement({ css: column(stage) });
  await t.driver.actions().dragAndDrop(card, target).perform();
}

t.scenario('a card dragged to another column moves there; dropped on its own column it stays', async () => {
  const ui = await openBoard();
  const title = `Backups ${randomUUID().slice(0, 8)}`;
  const card = await createTask(ui, title);
  const since = Date.now();
  await dragTo(card, 'Backlog');
  await dragTo(await cardIn(ui, 'Backlog', title), 'In progress');
  await expectStage(ui, title, 'In progress');
  const posts = (await t.backend.requests({ since })).filter((request) => request.method === 'POST' && request.path.endsWith('/workflow/boards'));
  assert.equal(posts.length, 1, 'the drop on its own column sent nothing');
}, { engines: ['chromium'] });
