// The players directory and the punishment manager: find an account,
// punish it, watch the countdown, lift it; and what an account without
// punishment rights may do.
import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { signIn } from '../lib/console.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const SEARCH = 'Ash';
const BRITISH_DATE_TIME = /^\d{2}\/\d{2}\/\d{4}, \d{2}:\d{2}:\d{2}$/;
const TEN_MINUTES_LEFT = /^0d 0h (9|10)m \d{1,2}s$/;

const unique = (what) => `${what} ${randomUUID().slice(0, 8)}`;

/** The devserver's matches for the search, and the account the tests work on. */
async function searchAtDevserver(username) {
  const { players } = await t.backend.readAs(username, `/staff/players?search=${SEARCH}`);
  assert.ok(players.length > 1, `the seed has accounts matching "${SEARCH}"`);
  return { names: players.map((player) => player.name), target: players[0] };
}

async function openTargetAs(username) {
  const { names, target } = await searchAtDevserver(username);
  const ui = await signIn(t.driver, username);
  await ui.openModule('Players');
  await t.players.search(SEARCH);
  await waitFor(async () => JSON.stringify(await t.players.names()) === JSON.stringify(names), {
    what: `the table to list the devserver's ${names.length} matches`,
  });
  await ui.find('.players-module *', { text: `${names.length} results (max 200 per search)` });
  await t.players.openAccount(target.name);
  return target;
}

/** The account's records as the devserver holds them. */
async function recordsOf(target) {
  return (await t.backend.readAs('admin', `/staff/players/${encodeURIComponent(target.id)}`)).records;
}

t.scenario('a 10-minute MUTE is ACTIVE with a running countdown, and revoking it shows REVOKED with its reason', async () => {
  const target = await openTargetAs('admin');
  assert.deepEqual(await t.players.actionRow(), ['BAN', 'MUTE', 'WARN', 'Add note']);

  const reason = unique('Spamming the lobby');
  await t.players.issue('MUTE', reason, { duration: '10 minutes' });
  await t.players.waitForOpenTab('Punishments');
  const active = await t.players.waitForCard(reason, (card) => card.status === 'ACTIVE');
  assert.equal(active.type, 'MUTE');
  assert.match(active.statusClass, /\bpm-status\b.*\bactive\b/);
  assert.equal(active.fields.Duration, '10 minutes');
  assert.equal(active.fields['Issued by'], 'admin');
  assert.match(active.fields['Issued at'], BRITISH_DATE_TIME);
  assert.match(active.fields['Expires at'], BRITISH_DATE_TIME);
  assert.match(active.fields['Time remaining'], TEN_MINUTES_LEFT);
  assert.equal(active.button, 'UNMUTE');
  // The 1 s clock moves the countdown without a request.
  await t.players.waitForCard(reason, (card) => card.fields['Time remaining'] !== active.fields['Time remaining'], {
    timeoutMs: 3_000,
  });

  const revokeReason = unique('Appeal accepted');
  await t.players.revoke(reason, revokeReason);
  const revoked = await t.players.waitForCard(reason, (card) => card.status === 'REVOKED');
  assert.equal(revoked.fields['Time remaining'], '—');
  assert.equal(revoked.button, null);
  const [by, at, why] = revoked.revoked;
  assert.equal(by, 'Revoked by admin');
  assert.match(at, BRITISH_DATE_TIME);
  assert.equal(why, revokeReason);

  const kept = (await recordsOf(target)).find((record) => record.reason === reason);
  assert.equal(kept.type, 'MUTE', 'the original record stays');
  assert.equal(kept.revokedBy, 'admin');
  assert.equal(kept.revokeReason, revokeReason);
});

t.scenario('a NOTE switches to the Notes tab and shows there', async () => {
  await openTargetAs('admin');
  const reason = unique('Asked about the spawn rules');
  await t.players.issue('NOTE', reason);
  await t.players.waitForOpenTab('Notes');
  const note = await t.players.card(reason);
  assert.match(await t.players.run('return arguments[0].textContent;', note), /NOTE/);
});

t.scenario('support sees only "Add note", may add notes, and a forged punishment is refused with 403', async () => {
  const target = await openTargetAs('support');
  assert.deepEqual(await t.players.actionRow(), ['Add note']);
  const reason = unique('Helped with a lost password');
  await t.players.issue('NOTE', reason);
  await t.players.waitForOpenTab('Notes');
  await t.players.card(reason);

  const token = await t.backend.tokenFor('support');
  const [existing] = (await recordsOf(target)).filter((record) => record.type === 'BAN');
  const forged = [
    { action: 'create', kind: 'BAN', reason: unique('forged'), duration: 'Permanent' },
    { action: 'create', kind: 'MUTE', reason: unique('forged'), duration: '10 minutes' },
    { action: 'create', kind: 'WARN', reason: unique('forged'), duration: '24 hours' },
    ...(existing ? [{ action: 'revoke', recordId: existing.id, reason: unique('forged') }] : []),
  ];
  for (const body of forged) {
    const { status, json } = await t.backend.api(`/staff/players/${encodeURIComponent(target.id)}`, {
      method: 'POST',
      token,
      body,
    });
    assert.equal(status, 403, `${body.action} ${body.kind ?? ''} by support`);
    assert.equal(typeof json?.error, 'string', 'the refusal says why');
  }
  const after = await recordsOf(target);
  for (const body of forged) {
    assert.ok(!after.some((record) => record.reason === body.reason), `nothing of "${body.reason}" was stored`);
  }
  if (existing) assert.equal(after.find((record) => record.id === existing.id).revokedAt, existing.revokedAt);
});
