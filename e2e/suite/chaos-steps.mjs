// What the chaos run's page entries (chaos-pages.mjs) do besides looking:
// changes made at the devserver through its REST interface, the records they
// start from, and the probes that read the page.
import { demoPassword } from '../lib/console.mjs';

/** A change through the devserver's REST interface, as the admin unless `token` says otherwise; throws unless it answers `expected`. */
export async function change(c, path, body, expected = 200, { method = 'POST', token = c.adminToken } = {}) {
  const { status, json } = await c.backend.api(path, { method, token, body });
  if (status !== expected) throw new Error(`${method} ${path} answered ${status}, not ${expected}`);
  return json;
}

/** A new session of the admin, signed in from a device of its own name; resolves to its token. */
export async function signInFrom(c, device) {
  const { token } = await change(c, '/auth/login', { login: 'admin', password: demoPassword(), device, audience: 'tessaron' });
  return token;
}

/** The first listed account matching `search` without an active BAN, as the devserver has it. */
export async function unbannedPlayer(c, search) {
  const { json } = await c.backend.api(`/staff/players?search=${search}`, { token: c.adminToken });
  const player = json.players.find((candidate) => !candidate.banned);
  if (!player) throw new Error(`no account matching "${search}" is free of a BAN`);
  return player;
}

export const punish = (c, player, kind, reason) =>
  change(c, `/staff/players/${player.id}`, { action: 'create', kind, reason, duration: 'Permanent' }, 201);

/** A new stopped instance at the devserver; resolves to its name and id. */
export async function createInstance(c) {
  const name = c.unique('Chaos');
  const id = name.toLowerCase().replace(/[^a-z0-9]+/g, '-');
  await change(c, '/staff/game/servers', { name, id, kind: 'lobby', memoryMb: 768, maxPlayers: 4, acceptEula: true }, 201);
  return { name, id };
}

/** The first OPEN case of a list, as the devserver has it. */
export async function firstOpen(c, path) {
  const { json } = await c.backend.api(path, { token: c.adminToken });
  const open = json.items.find((item) => item.status === 'OPEN');
  if (!open) throw new Error(`no OPEN case in ${path}`);
  return open;
}

/** The server directory, from another page or from a detail page of its own. */
export async function serverDirectory(c) {
  await c.ui.openModule('Servers');
  if ((await c.ui.findAll('.infra-detail-head')).length > 0) await c.servers.backToDirectory();
  await c.servers.cardNames();
}

/** A probe: true once the text of `selector` holds `text`. */
export const shows = (c, selector, text) => async () => (await c.ui.text(selector))?.includes(text) ?? false;
