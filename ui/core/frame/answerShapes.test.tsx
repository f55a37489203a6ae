// Property tests: the frame's live status and the staff profile, read from
// answers of any shape, draw the Dashboard, the sidebar and the account
// menu without throwing and without markup.
import { render } from '@testing-library/preact';
import fc from 'fast-check';
import { it } from 'vitest';
import {
  asSent,
  checkShapes,
  expectNoInjectedMarkup,
  listOfShapes,
  plausible,
  PROPERTY_TIME_LIMIT_MS,
  readsOrRefuses,
  shaped,
} from '../../test/hostileJson';
import { Dashboard } from '../dashboard/Dashboard';
import type { GameServerStatus, OverviewRecord } from '../dashboard/status';
import { isRecord } from '../request';
import { readProfile } from '../session/sessionCalls';
import { Sidebar } from './Sidebar';

const { text, number } = plausible;
// "/staff/overview" and "/staff/game/server" are taken whole once they are objects.
const object = <T,>(shape: fc.Arbitrary<unknown>) =>
  shape.map(asSent).map((sent) => (isRecord(sent) ? (sent as T) : undefined));
const overview = object<OverviewRecord>(shaped({ tickets: number, reports: number, registered: number }));
const server = object<GameServerStatus>(
  shaped({ state: fc.constantFrom('online', 'offline'), onlinePlayers: number, maxPlayers: number, minecraftVersion: text }),
);
const me = object<Record<string, unknown>>(shaped({ username: text, roles: listOfShapes(text), email: text }));
const permissions = shaped({ permissions: listOfShapes(fc.constantFrom('servers.read', 'releases.manage')) }).map(asSent);

it('any overview and status draw on the Dashboard, without markup', async () => {
  const dashboard = (status: GameServerStatus, record: OverviewRecord | undefined) => (
    <Dashboard server={status} overview={record} onOpenLogs={() => undefined} />
  );
  const view = render(dashboard({ state: 'unavailable' }, undefined));
  await checkShapes('dashboard', fc.tuple(server, overview), ([status, record]) => {
    view.rerender(dashboard(status ?? { state: 'unavailable' }, record));
    expectNoInjectedMarkup();
  });
  view.unmount();
}, PROPERTY_TIME_LIMIT_MS);

it('any profile answers are read or refused; the sidebar and its account menu draw what is read, without markup', async () => {
  let view: ReturnType<typeof render> | undefined;
  await checkShapes('sidebar and profile', fc.tuple(me, permissions, overview), ([sentMe, sentPermissions, record]) => {
    const profile = readsOrRefuses(() => readProfile(sentMe ?? {}, sentPermissions));
    if (!profile) return;
    const sidebar = (
      <Sidebar
        profile={{ ...profile, logout: () => undefined, busy: false }}
        current="Dashboard"
        overview={record}
        onEntry={() => undefined}
        onAccountSettings={() => undefined}
        onHelp={() => undefined}
      />
    );
    if (view) view.rerender(sidebar);
    else view = render(sidebar);
    // The brand image is the sidebar's own; nothing else of the kind may appear.
    expectNoInjectedMarkup(document.querySelector('.sidebar nav')!);
    expectNoInjectedMarkup(document.querySelector('.account-wrap')!);
  });
  view?.unmount();
}, PROPERTY_TIME_LIMIT_MS);
