// The pages the chaos run (chaos.test.mjs) goes through, in order. A module
// joins the run with one entry here:
//
//   name        what the report calls it
//   recoveryMs  its poll interval plus its request time limit: once the
//               faults stop, its live data must be back within this. A
//               read without a time limit counts the chaos's hang instead;
//               a page without a poll is read again as a user would
//               (changeLive does that) and counts that read's bound
//   open(c)     goes there from wherever the previous page left off
//   during(c)   optional: what a user does there while the calls fail
//   changeLive(c) changes something at the devserver after the faults stop
//               and resolves to a probe that holds once the page shows it,
//               a value only a live answer can show
//   after(c)    optional: puts back what the page changed, leaves a dialog
//
// `c` is `{ ui, players, servers, backend, adminToken, unique(what) }`.
import { randomUUID } from 'node:crypto';
import { chatUi } from '../lib/chat.mjs';
import { publishingUi } from '../lib/publishing.mjs';
import { waitFor } from '../lib/wait.mjs';
import { change, createInstance, firstOpen, punish, serverDirectory, shows, signInFrom, unbannedPlayer } from './chaos-steps.mjs';

/** How long the chaos holds a call it hangs before it answers 504: past the longest time limit (10 s), so a page with one gives up first. */
export const CHAOS_HANG_MS = 15_000;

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

/**
 * A case page (`prefix` its classes) with its first OPEN case open, by its
 * `item` line and its `heading`; live again once an entry added to that case
 * by `action` shows.
 */
function casePage(name, { path, prefix, item, heading, action }) {
  let opened;
  return {
    name,
    recoveryMs: 5_000 + 10_000,
    open: async (c) => {
      opened = await firstOpen(c, path);
      await c.ui.openModule(name);
      await (await c.ui.find(`.${prefix}-item span`, { text: item(opened) })).click();
      await c.ui.find(`.${prefix}-detail h3`, { text: heading(opened) });
    },
    changeLive: async (c) => {
      const text = c.unique(`Chaos ${action}`);
      await change(c, path, { action, id: opened.id, text });
      return shows(c, `.${prefix}-detail`, text);
    },
  };
}

/**
 * A workflow page (the boards, recruitment): read every 5 s with no time
 * limit of its own, so a call the chaos hangs holds the poll until its 504;
 * live again once the `record` made at `path` shows in its `list`.
 */
function workflowPage(name, { ready, list, path, record }) {
  return {
    name,
    recoveryMs: 5_000 + CHAOS_HANG_MS,
    open: async (c) => {
      await c.ui.openModule(name);
      await c.ui.find(ready);
    },
    changeLive: async (c) => {
      const title = c.unique(`Chaos ${name}`);
      await change(c, path, record(randomUUID(), title), 201);
      return shows(c, list, title);
    },
  };
}

const DATABASE_UNIT = 'velmora-database.service';
// The text of the table row whose first cell reads arguments[0], empty without one.
const ROW_TEXT = `return [...document.querySelectorAll('.infra-file-table tbody tr')]
  .find((row) => row.cells[0].textContent.trim() === arguments[0])?.textContent ?? '';`;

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
      await change(c, `/staff/game/servers/${detailInstance.id}/actions`, { action: 'start' }, 202);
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
      const player = await unbannedPlayer(c, SEARCH);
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
      account = await unbannedPlayer(c, SEARCH);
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
  {
    name: 'Settings',
    // The security panel: sessions and history every 10 s within 10 s.
    recoveryMs: 10_000 + 10_000,
    open: async (c) => {
      await c.ui.openModule('Settings');
      await c.ui.find('.security-module .security-sessions');
    },
    changeLive: async (c) => {
      const device = c.unique('Chaos device');
      await signInFrom(c, device);
      return shows(c, '.security-sessions', device);
    },
  },
  {
    name: 'Users',
    // The staff accounts' tabs: every 10 s within 10 s; the audit trail names a change by its path.
    recoveryMs: 10_000 + 10_000,
    open: async (c) => {
      await c.ui.openModule('Users');
      await c.ui.press('Audit', { within: '.staff-tabs' });
      await c.ui.find('.staff-panel p');
    },
    changeLive: async (c) => {
      const token = await signInFrom(c, c.unique('Chaos audit'));
      const { currentSession } = (await c.backend.api('/auth/sessions', { token })).json;
      await change(c, `/auth/sessions/${currentSession}`, undefined, 204, { method: 'DELETE', token });
      return shows(c, '.staff-panel', ` · admin · DELETE /auth/sessions/${currentSession}`);
    },
  },
  {
    name: 'Chat',
    // The history: every 10 s and on every change signal, within 7 s.
    recoveryMs: 10_000 + 7_000,
    open: (c) => chatUi(c.ui.driver).open(),
    changeLive: async (c) => {
      const text = c.unique('Chaos message');
      await change(c, '/communication', { action: 'send', channel: 'team', text }, 201, { token: await c.backend.tokenFor('moderator') });
      return async () => (await chatUi(c.ui.driver).messages()).includes(text);
    },
  },
  workflowPage('Boards', {
    ready: '.boards-progress',
    list: '.boards-columns',
    path: '/workflow/boards',
    record: (id, title) => ({ action: 'task', id, task: { id, title, description: '', assignee: '', due: '', priority: 'Normal', stage: 'Backlog' } }),
  }),
  // Both case lists: every 5 s within 10 s.
  casePage('Ticket', { path: '/cases/tickets', prefix: 'tk', item: (open) => `${open.id} · ${open.player}`, heading: (open) => open.subject, action: 'reply' }),
  casePage('Reports', { path: '/cases/reports', prefix: 'rp', item: (open) => String(open.id), heading: (open) => `${open.target} · ${open.category}`, action: 'note' }),
  workflowPage('Recruitments', {
    ready: '.rec-list button',
    list: '.rec-list',
    path: '/workflow/recruitment',
    record: (id, title) => ({ action: 'position', position: { id, title, description: '', open: false, questions: [] } }),
  }),
  {
    name: 'Releases',
    // No poll: a Refresh reads the list afresh (no time limit, aborted by the next read), as its calls answer within 10 s.
    recoveryMs: 10_000,
    open: async (c) => {
      await c.ui.openModule('Releases');
      await c.ui.find('.rel-list h2');
    },
    changeLive: async (c) => {
      const title = c.unique('Chaos release');
      const data = { version: '9.9.9', title, mode: 'manual', scheduledAt: null };
      await change(c, '/staff/releases', { action: 'save', data });
      await c.ui.refresh();
      return shows(c, '.rel-list', title);
    },
  },
  {
    name: 'News',
    // The articles: every 5 s within 10 s.
    recoveryMs: 5_000 + 10_000,
    open: async (c) => {
      await c.ui.press('News', { within: '.topbar' });
      await c.ui.waitForText('.breadcrumb', 'Workspace / News');
      await c.ui.find('.news-module .news-small');
    },
    changeLive: async (c) => {
      const title = c.unique('Chaos article');
      await change(c, '/news', { action: 'save', title, body: 'Written while the backend came back.', kind: 'News', status: 'Published' });
      return async () => (await publishingUi(c.ui.driver).articleTitles()).includes(title);
    },
  },
  {
    name: 'Server console',
    // The output: every 1.2 s within 6 s; the command's answer comes within a second.
    recoveryMs: 1_200 + 6_000,
    open: async (c) => {
      await waitFor(async () => (await c.backend.api('/staff/game/servers/lobby-main', { token: c.adminToken })).json?.lifecycle === 'running', {
        timeoutMs: 30_000,
        what: 'the main lobby to run',
      });
      await c.ui.openModule('Servers');
      await c.servers.open('Main lobby');
      await c.servers.waitForText('.infra-console .infra-status', 'Live', { timeoutMs: 20_000 });
    },
    changeLive: async (c) => {
      const text = c.unique('Chaos');
      await change(c, '/staff/game/servers/lobby-main/console/commands', { command: `say ${text}` }, 202);
      return shows(c, '.infra-live-lines', `[Server] ${text}`);
    },
  },
  {
    name: 'Server files',
    // No poll: the folder is read when the tab opens, within 8 s; a user opens the tab again once the detail (every 4 s within 5 s) is back.
    recoveryMs: 4_000 + 5_000 + 8_000,
    open: async (c) => {
      await serverDirectory(c);
      await c.servers.open('Core test');
      await c.servers.press('Files', { within: '.infra-tabs' });
      await c.ui.find('.infra-file-table');
    },
    changeLive: async (c) => {
      const folder = c.unique('chaos').replace(' ', '-');
      await change(c, `/staff/game/servers/hetzner-test/files?path=${folder}`, { action: 'mkdir' }, 204);
      let reopened = false;
      return async () => {
        if (!reopened && (await c.ui.findAll('.infra-tabs button')).length > 0) {
          await c.ui.press('Console', { within: '.infra-tabs' });
          await c.ui.press('Files', { within: '.infra-tabs' });
          reopened = true;
        }
        return (await c.ui.texts('.infra-file-table td')).includes(folder);
      };
    },
  },
  {
    name: 'Host',
    // The host status: every 5 s within 6 s.
    recoveryMs: 5_000 + 6_000,
    open: async (c) => {
      await serverDirectory(c);
      await c.ui.press('Halvarn Core');
      await c.ui.waitForText('.infra-detail-head .infra-status', 'Agent connected');
    },
    changeLive: async (c) => {
      await change(c, '/staff/infrastructure/host/action', { action: 'stop', unit: DATABASE_UNIT }, 202);
      return async () => (await c.ui.run(ROW_TEXT, 'Database')).includes('inactive · dead');
    },
    after: (c) => change(c, '/staff/infrastructure/host/action', { action: 'start', unit: DATABASE_UNIT }, 202),
  },
  {
    name: 'Notices dialog',
    // The notices: every 15 s within 7 s.
    recoveryMs: 15_000 + 7_000,
    open: async (c) => {
      await c.ui.openNotices();
      await c.ui.find('.com-dialog .com-message');
    },
    changeLive: async (c) => {
      await change(c, '/communication', { action: 'read' });
      return async () => (await c.ui.bellBadge()) === null && !(await c.ui.notices()).some((text) => text.startsWith('● '));
    },
    after: (c) => c.ui.closeNoticesWithEscape(),
  },
];
