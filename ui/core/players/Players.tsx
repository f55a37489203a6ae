import { memoized } from '../hooks/memoized';
import { PlayerAccount } from './PlayerAccount';
import { PlayerActionDialog } from './PlayerActionDialog';
import { PlayerTable } from './PlayerTable';
import { useDirectory } from './useDirectory';
import './players.css';

/** The `Players` page: search the registered accounts, open one, moderate it; drawn again when `query` changes. */
export const Players = memoized(function Players({ query }: { query: string }) {
  const directory = useDirectory(query);
  const { list, selected, error } = directory;
  const player = list.players.find((entry) => entry.id === selected);
  const title = player?.name ?? selected;

  return (
    <section class="players-module">
      <div class="panel players-list">
        <div class="panel-heading">
          <div>
            <h2>Player database</h2>
            <p>Core API · registered accounts · Ostrel</p>
          </div>
          <span class="player-demo">LIVE ACCOUNTS</span>
        </div>
        {error !== '' && (
          <p class="player-error" role="alert">
            {error}
          </p>
        )}
        {selected === '' ? (
          <PlayerTable
            search={directory.search}
            onSearch={directory.setSearch}
            players={directory.listRead ? list.players : undefined}
            onSelect={directory.selectAccount}
            returnTo={directory.left}
          />
        ) : (
          <PlayerAccount directory={directory} accountId={selected} player={player} title={title} />
        )}
      </div>
      {selected !== '' && directory.dialogKind !== '' && (
        <PlayerActionDialog
          kind={directory.dialogKind}
          title={title}
          linked={player?.minecraftUuid !== undefined && player.minecraftUuid !== ''}
          duration={directory.duration}
          onDuration={directory.setDuration}
          error={error}
          submitting={directory.submitting}
          onCancel={directory.closeDialog}
          onConfirm={directory.create}
        />
      )}
    </section>
  );
});
