// The pages the chaos run (chaos.test.mjs) goes through, in order. A module
// joins the run with one entry here:
//
//   name        what the report calls it
//   recoveryMs  its poll interval plus its request time limit: once the
//               faults stop, its live data must be back within this
//   open(c)     goes there from wherever the previous page left off
//   during(c)   optional: what a user does there while the calls fail
//   changeLive(c) changes something at the devserver after the faults stop
//               and resolves to a probe that holds once the page shows it,
//               a value only a live answer can show
//   after(c)    optional: puts back what the page changed, leaves a dialog
//
// `c` is `{ ui, players, servers, backend, adminToken, unique(what) }`.

const SEARCH = 'Ash';
const ACCOUNT_TABS = ['Overview', 'Statistics', 'Punishments', 'Notes', 'Audit history'];

// The frame's polls: /health and /staff/overview every 5 s within 4 s.
const FRAME_RECOVERY_MS = 5_000 + 4_000;

/** The footer's connection back to "API connected" after the outage that ends every window took it away. */
const footerConnected = (c) => async () => (await c.ui.text('footer'))?.includes('API connected');

/** A static page inside the frame: its live data is the frame's connection. */
const framePage = (name) => ({
  name,
  recoveryMs: FRAME_RECOVERY_MS,
  open: (c) => c.ui.openModule(name),
  changeLive: async (c) => footerConnected(c),
});

/** A new stopped instance at the devserver, made through its REST interface; resolves to its name. */
async function createInstance(c) {
  const name = c.unique('Chaos');
  const id = name.toLowerCase().replace(/[^a-z0-9]+/g, '-');
  const { status } = await c.backend.api('/staff/game/servers', {
    method: 'POST',
    token: c.adminToken,
    body: { name, id, kind: 'lobby', memoryMb: 768, maxPlayers: 4, acceptEula: true },
  });
  if (status !== 201) throw new Error(`creating the instance ${id} answered ${status}`);
  return { name, id };
}

/** The first listed account without an active BAN, as the devserver has it. */
async function unbannedPlayer(c) {
  const { json } = await c.backend.api(`/staff/players?search=${SEARCH}`, { token: c.adminToken });
  const player = json.players.find((candidate) => !candidate.banned);
  if (!player) throw new Error(`no account matching "${SEARCH}" is free of a BAN`);
  return player;
}

async function punish(c, player, kind, reason) {
  const { status } = await c.backend.api(`/staff/players/${player.id}`, {
    method: 'POST',
    token: c.adminToken,
    body: { action: 'create', kind, reason, duration: 'Permanent' },
  });
  if (status !== 201) throw new Error(`${kind} of ${player.name} answered ${status}`);
}

let detailInstance;
let account;

export const CHAOS_PAGES = [
  {
    name: 'Dashboard',
    // The game-server status: every 10 s within 5 s.
    recoveryMs: 10_000 + 5_000,
    // Online before the faults, so that "Offline" can only come from the answer after them.
    open: async (c) => {
      await c.backend.forceGameServer('online');
      await c.ui.openModule('Dashboard');
      await c.ui.waitForTile('Active servers', (tile) => tile.value === '1');
    },
    changeLive: async (c) => {
      await c.backend.forceGameServer('offline');
      return async () => {
        const tile = await c.ui.tile('Active servers');
        return tile.value === '0' && tile.note === 'Offline';
      };
    },
    after: (c) => c.backend.forceGameServer(null),
  },
  framePage('Analytics'),
  {
    name: 'Servers',
    // The directory: every 4 s within 5 s.
    recoveryMs: 4_000 + 5_000,
    open: async (c) => {
      await c.ui.openModule('Servers');
      await c.servers.cardNames();
    },
    changeLive: async (c) => {
      const { name } = await createInstance(c);
      return async () => (await c.ui.texts('.infra-node .infra-card-name')).includes(name);
    },
  },
  {
    name: 'Server detail',
    recoveryMs: 4_000 + 5_000,
    open: async (c) => {
      detailInstance = await createInstance(c);
      await c.servers.open(detailInstance.name);
      await c.servers.waitForPowerButtons(['Start', '(Restart)', '(Stop)'], { timeoutMs: 30_000 });
    },
    changeLive: async (c) => {
      const { status } = await c.backend.api(`/staff/game/servers/${detailInstance.id}/actions`, {
        method: 'POST',
        token: c.adminToken,
        body: { action: 'start' },
      });
      if (status !== 202) throw new Error(`starting ${detailInstance.id} answered ${status}`);
      return async () => ['Starting', 'Online'].includes(await c.ui.text('.infra-detail-head .infra-status'));
    },
  },
  framePage('Logs'),
  {
    name: 'Players',
    // The directory: every 5 s within 10 s.
    recoveryMs: 5_000 + 10_000,
    open: async (c) => {
      await c.ui.openModule('Players');
      await c.players.search(SEARCH);
      await c.ui.find('.player-table tbody tr');
    },
    changeLive: async (c) => {
      const player = await unbannedPlayer(c);
      await punish(c, player, 'BAN', c.unique('Chaos ban'));
      return async () => {
        const cells = await c.ui.run(
          `const row = [...document.querySelectorAll('.player-table tbody tr')]
             .find((candidate) => candidate.cells[0]?.textContent.trim() === arguments[0]);
           return row ? [...row.cells].map((cell) => cell.textContent.trim()) : [];`,
          player.name,
        );
        return cells[3] === 'BANNED';
      };
    },
  },
  {
    name: 'Player account',
    // The account: every 5 s within 10 s.
    recoveryMs: 5_000 + 10_000,
    open: async (c) => {
      account = await unbannedPlayer(c);
      await c.players.openAccount(account.name);
    },
    during: async (c) => {
      for (const tab of ACCOUNT_TABS) await c.players.openTab(tab);
      await c.players.openTab('Notes');
    },
    changeLive: async (c) => {
      const reason = c.unique('Chaos note');
      await punish(c, account, 'NOTE', reason);
      return async () => (await c.ui.text('.players-module'))?.includes(reason);
    },
    after: (c) => c.ui.press('← Back to players'),
  },
  framePage('Settings'),
  {
    name: 'Notices dialog',
    // The notices: every 15 s within 7 s.
    recoveryMs: 15_000 + 7_000,
    open: async (c) => {
      await c.ui.openNotices();
      await c.ui.find('.com-dialog .com-message');
    },
    changeLive: async (c) => {
      const { status } = await c.backend.api('/communication', {
        method: 'POST',
        token: c.adminToken,
        body: { action: 'read' },
      });
      if (status !== 200) throw new Error(`marking the notices read answered ${status}`);
      return async () => (await c.ui.bellBadge()) === null && !(await c.ui.notices()).some((text) => text.startsWith('● '));
    },
    after: (c) => c.ui.closeNoticesWithEscape(),
  },
];
