// The Ticket and Reports pages against the devserver: a support account
// answers with a picture and an internal note, moves a ticket and claims it;
// a moderator resolves a report; the sidebar counts follow; a hostile
// attachment address runs nothing.
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();

// A 24 x 16 PNG, as a player's screenshot would come.
const PICTURE =
  'iVBORw0KGgoAAAANSUhEUgAAABgAAAAQCAIAAACDRijCAAAAJUlEQVR42mOQi9KAoxNIiFRxhmFsECWakcWHs0Gj6Wg0HVHBIAACOW+Qh02oFwAAAABJRU5ErkJggg==';

function pictureFile() {
  const file = join(mkdtempSync(join(tmpdir(), 'tessaron-cases-')), 'screenshot.png');
  writeFileSync(file, Buffer.from(PICTURE, 'base64'));
  return file;
}

async function firstOpen(username, path) {
  const { items } = await t.backend.readAs(username, path);
  return items.find((item) => item.status === 'OPEN');
}

/** Waits until the sidebar badge shows the devserver's count again. */
async function badgeFollows(ui, entry, member) {
  await waitFor(
    async () => {
      const overview = await t.backend.readAs('admin', '/staff/overview');
      return (await ui.badge(entry)) === String(overview[member]);
    },
    { timeoutMs: 12_000, what: `the ${entry} badge to follow the overview` },
  );
}

async function choose(ui, label, value) {
  await (await ui.find(`select[aria-label="${label}"] option`, { text: value })).click();
}

t.scenario('support replies with a picture and an internal note, moves the ticket and claims it in its own name', async () => {
  const ticket = await firstOpen('support', '/cases/tickets');
  const before = await t.backend.readAs('admin', '/staff/overview');
  const ui = await signIn(t.driver, 'support');
  await ui.openModule('Ticket');
  await (await ui.find('.tk-item span', { text: `${ticket.id} · ${ticket.player}` })).click();
  await ui.find('.tk-detail h3', { text: ticket.subject });

  const draft = await ui.find('textarea[placeholder="Write a message..."]');
  await ui.type(draft, 'Here is what we found.');
  await (await ui.find('input[type="file"]')).sendKeys(pictureFile());
  await ui.find('.tk-composer button', { text: 'screenshot.png ×' });
  await ui.press('Submit');
  await ui.find('.tk-message a', { text: 'screenshot.png' });
  await ui.type(draft, 'Player asked twice already.');
  await (await ui.find('.tk-composer input[type="checkbox"]')).click();
  await ui.press('Submit');
  await ui.waitForText('.tk-message:last-child .case-small', (text) => text.endsWith('· INTERNAL'));

  await choose(ui, 'Priority', 'URGENT');
  await ui.waitForText('.tk-item.chosen', (text) => text.endsWith('OPEN · URGENT'));
  await ui.press('Claim');
  await ui.find('.tk-controls span', { text: 'Assigned: support' });
  await choose(ui, 'Status', 'RESOLVED');
  await ui.waitForText('.tk-item.chosen', (text) => text.endsWith('RESOLVED · URGENT'));
  await expectAccessible(ui, 'Ticket with a ticket open');

  const stored = (await t.backend.readAs('admin', '/cases/tickets')).items.find((item) => item.id === ticket.id);
  assert.equal(stored.assigned, 'support');
  const [reply, note] = stored.messages.slice(-2);
  assert.deepEqual([reply.internal, reply.filename, reply.attachment], [false, 'screenshot.png', `data:image/png;base64,${PICTURE}`]);
  assert.deepEqual([note.internal, note.text], [true, 'Player asked twice already.']);
  assert.equal((await t.backend.readAs('admin', '/staff/overview')).tickets, before.tickets - 1);
  await badgeFollows(ui, 'Ticket', 'tickets');
});

t.scenario('a moderator resolves a report with an outcome, and the count of unresolved reports follows', async () => {
  const report = await firstOpen('moderator', '/cases/reports');
  const ui = await signIn(t.driver, 'moderator');
  await ui.openModule('Reports');
  await (await ui.find('.rp-item span', { text: String(report.id) })).click();
  await ui.find('.rp-detail h3', { text: `${report.target} · ${report.category}` });
  await ui.press('Claim');
  await ui.find('.rp-controls span', { text: 'Assigned: moderator' });
  await ui.type(await ui.find('textarea[placeholder="Outcome visible to reporter"]'), '  Banned for 7 days.  ');
  await ui.press('Resolve');
  await ui.waitForText('.rp-item.chosen', (text) => text.includes('RESOLVED ·'));
  await expectAccessible(ui, 'Reports with a report open');

  const stored = (await t.backend.readAs('admin', '/cases/reports')).items.find((item) => item.id === report.id);
  assert.deepEqual([stored.status, stored.result, stored.assigned], ['RESOLVED', 'Banned for 7 days.', 'moderator']);
  await badgeFollows(ui, 'Reports', 'reports');
});

t.scenario('an attachment whose address is javascript: is shown as its name and runs nothing when clicked', async () => {
  const hostile = {
    items: [
      {
        id: 'T-1',
        subject: 'Hostile',
        player: 'Mallory',
        status: 'OPEN',
        priority: 'LOW',
        messages: [
          { author: 'Mallory', at: 'now', text: 'Click me', attachment: 'javascript:alert(1)', filename: 'evil.png' },
          { author: 'Mallory', at: 'now', text: 'Or me', attachment: 'javascript:window.hostileRan=true', filename: 'evil2.png' },
        ],
      },
    ],
  };
  await t.backend.answerNext('/cases/tickets', hostile, { method: 'GET', times: 100_000 });
  const ui = await signIn(t.driver, 'support');
  await ui.openModule('Ticket');
  await (await ui.find('.tk-item strong', { text: 'Hostile' })).click();
  assert.equal((await ui.findAll('.tk-detail a')).length, 0);
  for (const name of ['evil.png', 'evil2.png']) await (await ui.find('.tk-message span', { text: name })).click();
  await t.driver.sleep(500);
  // With an alert open the page would refuse this script.
  assert.equal(await ui.run('return window.hostileRan ?? null;'), null);
  await ui.find('.tk-detail h3', { text: 'Hostile' });
});
