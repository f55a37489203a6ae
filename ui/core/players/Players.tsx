import { useContext, useEffect, useRef } from 'preact/hooks';
import { PlayerToOpenContext } from '../frame/openPlayer';
import { memoized } from '../hooks/memoized';
import { PlayerAccount } from './PlayerAccount';
import { PlayerActionDialog } from './PlayerActionDialog';
import { PlayerTable } from './PlayerTable';
import { useDirectory, type Directory } from './useDirectory';
import './players.css';

/** The `Players` page: search the registered accounts, open one, moderate it; drawn again when `query` changes. */
export const Players = memoized(function Players({ query }: { query: string }) {
  const directory = useDirectory(query);
  const { list, selected, error } = directory;
  const player = list.players.find((entry) => entry.id === selected);
  const title = player?.name ?? selected;
  useOpenOnArrival(directory);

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

/** Opens the account of the player another view asked for, once the list shows that name. */
function useOpenOnArrival(directory: Directory) {
  const wanted = useContext(PlayerToOpenContext).toLowerCase();
  const opened = useRef(false);
  const match = wanted === '' ? undefined : directory.list.players.find((entry) => entry.name?.toLowerCase() === wanted);
  useEffect(() => {
    if (opened.current || match === undefined) return;
    opened.current = true;
    directory.selectAccount(match.id);
  }, [match?.id]);
}
