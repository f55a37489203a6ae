// The staff chat between two signed-in sessions: the admin in the suite's
// browser, the moderator in a second one of the same engine.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, beforeEach } from 'node:test';
import { expectAccessible } from '../lib/accessibility.mjs';
import { chatUi, DIALOG } from '../lib/chat.mjs';
import { consoleUi, signIn } from '../lib/console.mjs';
import { waitFor } from '../lib/wait.mjs';
import { openBrowser } from './engines.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
let second;
before(async () => {
  second = await openBrowser();
});
after(() => second?.quit());
// After the harness's reset, which ends every session and socket.
beforeEach(() => consoleUi(second.driver).reload());

const SIGNAL_LIMIT_MS = 1_000;
const ROUNDS = 20;

async function bothInChat() {
  await signIn(t.driver, 'admin');
  await signIn(second.driver, 'moderator');
  const admin = chatUi(t.driver);
  const moderator = chatUi(second.driver);
  await admin.open();
  await moderator.open();
  return { admin, moderator };
}

/** Leaves a picture of each session's chat beside the suite's other evidence, to show the flow. */
async function picture(name, ...sessions) {
  const folder = process.env.E2E_ARTIFACTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  for (const [who, page] of sessions) writeFileSync(join(folder, `${name}-${who}.png`), await page.driver.takeScreenshot(), 'base64');
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

t.scenario('a message sent in one session shows in the other within a second, by the change signal', async () => {
  const { admin, moderator } = await bothInChat();
  await expectAccessible(admin, 'Chat page');
  await moderator.watchArrivals();
  const field = await admin.field();
  const latencies = [];
  for (let round = 1; round <= ROUNDS; round += 1) {
    const text = `ping ${round}`;
    const sentAt = await admin.sendNow(text);
    const arrivedAt = await waitFor(() => moderator.arrivalOf(text), { timeoutMs: 5_000, what: `"${text}" in the other session` });
    latencies.push(arrivedAt - sentAt);
    // One send at a time: the next only once this one has ended.
    await waitFor(async () => (await admin.value(field)) === '', { what: 'the composer to empty' });
  }
  console.log(`chat send → other session: median ${median(latencies)} ms over ${ROUNDS}, max ${Math.max(...latencies)} ms (poll: 10000 ms)`);
  assert.ok(Math.max(...latencies) < SIGNAL_LIMIT_MS, `every message within ${SIGNAL_LIMIT_MS} ms: ${latencies.join(', ')}`);
  assert.deepEqual((await moderator.messages()).slice(-ROUNDS), latencies.map((_, i) => `ping ${i + 1}`));
});

t.scenario('a heart and a reply reach the other session, and a moderator hides a message with a reason', async () => {
  const { admin, moderator } = await bothInChat();
  const question = 'Can someone check the lobby?';
  await admin.send(question);
  await moderator.message(question);

  await moderator.act(question, 'Heart reaction');
  await waitFor(async () => (await admin.look(question)).hearts === '1', { what: "the moderator's heart at the admin's" });
  assert.deepEqual(await moderator.look(question), { hearts: '1', hearted: true, deleted: false, quote: null });
  assert.equal((await admin.look(question)).hearted, false);

  await moderator.act(question, 'Reply');
  await moderator.find('.server-chat-reply-draft', { text: `Replying to admin${question}` });
  await moderator.send('On it');
  await admin.message('On it');
  assert.equal((await admin.look('On it')).quote, `admin${question}`);

  await moderator.act(question, 'Delete message');
  await moderator.find(`${DIALOG} #chat-moderation-title`, { text: 'Delete message' });
  await expectAccessible(moderator, 'Chat moderation dialog');
  await (await moderator.find(`${DIALOG} #chat-moderation-reason`)).sendKeys('Asked twice');
  await moderator.press('Delete message', { within: DIALOG });
  await moderator.gone(DIALOG);
  await waitFor(async () => (await admin.look(question)).deleted, { what: 'the message hidden at the admin’s' });
  await admin.find('.server-chat-message.deleted .server-chat-deleted', { text: 'Deleted' });
  await picture('chat-hidden', ['admin', admin], ['moderator', moderator]);

  const { team } = await t.backend.readAs('support', '/communication?channel=team');
  assert.equal(team.some((message) => message.text === question), false, 'members who cannot moderate no longer see it');
  assert.equal(team.find((message) => message.text === 'On it').replyUnavailable, true);

  await moderator.moderate(question, 'It was fine', 'Restore message');
  await waitFor(async () => !(await admin.look(question)).deleted, { what: 'the message restored at the admin’s' });
});
