import { useLayoutEffect, useRef } from 'preact/hooks';
import { focusTarget } from '../focus/focus';
import { TabList, tabPanel } from '../focus/Tabs';
import { ViewLoading } from '../frame/ViewStatus';
import { PunishmentManager } from '../punishments/PunishmentManager';
import { CareerPanel } from './CareerPanel';
import { PlayerOverview } from './PlayerOverview';
import type { PlayerSummary } from './playersApi';
import { RecordHistory } from './RecordHistory';
import { TABS, type Directory } from './useDirectory';

interface Props {
  directory: Directory;
  accountId: string;
  /** The account's entry in the current list answer, when it is there. */
  player: PlayerSummary | undefined;
  title: string;
}

/** One open account: its tabs and the actions the list answer allows. */
export function PlayerAccount({ directory, accountId, player, title }: Props) {
  const { list, account, tab, submitting } = directory;
  const heading = useRef<HTMLHeadingElement>(null);
  useLayoutEffect(() => focusTarget(heading.current!), [accountId]);
  // The career panel reads on its own; every other tab shows the account's answer, once there is one.
  const waiting = !directory.accountRead && tab !== 'Statistics';
  return (
    <>
      <div class="player-filters">
        <button type="button" class="secondary" onClick={directory.backToList}>
          ← Back to players
        </button>
      </div>
      <h2 class="player-title" ref={heading} tabIndex={-1}>
        {title}
      </h2>
      <TabList
        label="Account tabs"
        idPrefix="player-tab"
        names={TABS}
        open={tab}
        onOpen={directory.setTab}
        class="player-filters"
        tabClass="secondary"
      />
      {(list.canCreate || list.canNote) && (
        <div class="player-filters" role="group" aria-label="Actions">
          {list.canCreate &&
            (['BAN', 'MUTE', 'WARN'] as const).map((kind) => (
              <button type="button" key={kind} class="secondary" disabled={submitting} onClick={() => directory.openDialog(kind)}>
                {kind}
              </button>
            ))}
          {list.canNote && (
            <button type="button" class="secondary" onClick={() => directory.openDialog('NOTE')}>
              Add note
            </button>
          )}
        </div>
      )}
      <div class="player-tab-content" {...tabPanel('player-tab', tab)}>
        {waiting && <ViewLoading />}
        {!waiting && tab === 'Overview' && <PlayerOverview accountId={accountId} player={player} account={account} />}
        {tab === 'Statistics' && <CareerPanel key={accountId} accountId={accountId} title={title} />}
        {!waiting && tab === 'Punishments' && (
          <PunishmentManager records={account.records} canRevoke={list.canRevoke && !submitting} onRevoke={directory.revoke} />
        )}
        {!waiting && tab === 'Notes' && <RecordHistory records={account.records.filter((record) => record.type === 'NOTE')} />}
        {!waiting && tab === 'Audit history' && <RecordHistory records={account.records} />}
      </div>
    </>
  );
}
