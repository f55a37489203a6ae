// State, polls and actions of the players directory. The view only lays
// them out; everything it does to the backend goes through here.
import { useState } from 'preact/hooks';
import { failureText, useResource, useToken } from '../services';
import {
  createRecord,
  fetchAccount,
  listPlayers,
  NO_ACCOUNT,
  NO_PLAYERS,
  revokeRecord,
  type NewRecord,
  type RecordKind,
} from './playersApi';
import { useSending } from './useSending';

const POLL_INTERVAL_MS = 5_000;

export const TABS = ['Overview', 'Statistics', 'Punishments', 'Notes', 'Audit history'] as const;
export type Tab = (typeof TABS)[number];

/** Own search box first; the top-bar filter only while the box is empty. */
export const searchTerm = (search: string, query: string): string => (search !== '' ? search : query);

export function useDirectory(query: string) {
  const token = useToken();
  const [search, setSearch] = useState('');
  const [selected, setSelected] = useState('');
  // The account last left through "← Back to players", whose row takes the focus.
  const [left, setLeft] = useState('');
  const [tab, setTab] = useState<Tab>('Overview');
  const [dialogKind, setDialogKind] = useState<RecordKind | ''>('');
  const [duration, setDuration] = useState('24 hours');
  const [error, setError] = useState('');
  const showFailure = (failure: unknown) => setError(failureText(failure));

  const term = searchTerm(search, query);
  const list = useResource((signal) => listPlayers(term, token, signal), POLL_INTERVAL_MS, [search, query, token], {
    initial: NO_PLAYERS,
    failed: () => NO_PLAYERS,
    onFailure: showFailure,
  });
  const account = useResource((signal) => fetchAccount(selected, token, signal), POLL_INTERVAL_MS, [selected, token], {
    initial: NO_ACCOUNT,
    enabled: selected !== '',
    resetOnRestart: true,
    failed: (shown) => ({ ...shown, records: [] }),
    onFailure: showFailure,
  });

  const sending = useSending({
    selected,
    onStart: () => setError(''),
    onFailure: showFailure,
    // The re-reads' failures are not shown: the polls report theirs.
    reread: () => Promise.allSettled([account.reload(), list.reload()]),
  });

  const changeSelection = (accountId: string) => {
    sending.follow(accountId);
    setSelected(accountId);
    setError('');
  };

  /** Sends one action for the open account, opening `tabAfter` once it has succeeded. */
  const send = (action: (accountId: string) => Promise<unknown>, tabAfter: Tab) =>
    sending.send(action, () => {
      setDialogKind('');
      setTab(tabAfter);
    });

  return {
    search,
    setSearch,
    list: list.data,
    /** Whether the list, and the open account, have had their first answer or failure. */
    listRead: list.settled,
    selected,
    left,
    account: account.data,
    accountRead: account.settled,
    tab,
    setTab,
    dialogKind,
    openDialog: setDialogKind,
    closeDialog: () => setDialogKind(''),
    duration,
    setDuration,
    error,
    submitting: sending.submitting,
    selectAccount(accountId: string) {
      changeSelection(accountId);
      setTab('Overview');
    },
    backToList() {
      setLeft(selected);
      changeSelection('');
      setDialogKind('');
    },
    create(record: NewRecord) {
      void send((accountId) => createRecord(accountId, token, record), record.kind === 'NOTE' ? 'Notes' : 'Punishments');
    },
    revoke(recordId: string, reason: string) {
      void send((accountId) => revokeRecord(accountId, token, recordId, reason), 'Punishments');
    },
  };
}

export type Directory = ReturnType<typeof useDirectory>;
