// State, polls and actions of the players directory. The view only lays
// them out; everything it does to the backend goes through here.
import { useEffect, useRef, useState } from 'preact/hooks';
import type { PlayerRecord } from '../punishments/records';
import { failureText, usePoll, useToken } from '../services';
import {
  createRecord,
  fetchAccount,
  listPlayers,
  NO_PLAYERS,
  revokeRecord,
  type PlayerAccountAnswer,
  type PlayerListAnswer,
  type RecordKind,
} from './playersApi';

const POLL_INTERVAL_MS = 5_000;

export const TABS = ['Overview', 'Statistics', 'Punishments', 'Notes', 'Audit history'] as const;
export type Tab = (typeof TABS)[number];

export const DURATIONS = ['10 minutes', '1 hour', '24 hours', '7 days', '30 days', 'Permanent'] as const;

/** Own search box first; the top-bar filter only while the box is empty. */
export const searchTerm = (search: string, query: string): string => (search !== '' ? search : query);

export interface Account {
  records: PlayerRecord[];
  language: string;
  connection?: string;
}

const NO_ACCOUNT: Account = { records: [], language: '' };

function readAccount(answer: PlayerAccountAnswer): Account {
  const connection = answer.minecraft?.connection;
  return {
    records: Array.isArray(answer.records) ? answer.records : [],
    language: answer.language ?? '',
    connection: typeof connection === 'string' ? connection : undefined,
  };
}

export function useDirectory(query: string) {
  const token = useToken();
  const [search, setSearch] = useState('');
  const [list, setList] = useState<PlayerListAnswer>(NO_PLAYERS);
  const [selected, setSelected] = useState('');
  const [account, setAccount] = useState<Account>(NO_ACCOUNT);
  const [tab, setTab] = useState<Tab>('Overview');
  const [dialogKind, setDialogKind] = useState<RecordKind | ''>('');
  const [reason, setReason] = useState('');
  const [duration, setDuration] = useState<string>('24 hours');
  const [error, setError] = useState('');
  const [submitting, setSubmitting] = useState(false);

  const term = searchTerm(search, query);
  // The latest selection, term and token, for an action whose answers arrive later;
  // `reloads` counts the reloads started by actions.
  const live = useRef({ selected, term, token, shown: true, submitting: false, reloads: 0 }).current;
  Object.assign(live, { selected, term, token });
  useEffect(
    () => () => {
      live.shown = false;
    },
    [],
  );

  /**
   * Whether a poll request started now may still apply its outcome: not once its run
   * has stopped, nor once an action's reload has started, whose answer is newer.
   */
  const pollStillCurrent = (signal: AbortSignal) => {
    const reloads = live.reloads;
    return () => !signal.aborted && live.reloads === reloads;
  };

  usePoll(
    async (signal) => {
      const current = pollStillCurrent(signal);
      try {
        const answer = await listPlayers(term, token, signal);
        if (current()) setList(answer);
      } catch (failure) {
        if (!current()) return;
        setError(failureText(failure));
        setList(NO_PLAYERS);
      }
    },
    POLL_INTERVAL_MS,
    [search, query, token],
  );

  usePoll(
    async (signal) => {
      const current = pollStillCurrent(signal);
      try {
        const answer = await fetchAccount(selected, token, signal);
        if (current()) setAccount(readAccount(answer));
      } catch (failure) {
        if (!current()) return;
        setError(failureText(failure));
        setAccount((shown) => ({ ...shown, records: [] }));
      }
    },
    POLL_INTERVAL_MS,
    [selected, token],
    { enabled: selected !== '' },
  );

  const changeSelection = (accountId: string) => {
    live.selected = accountId;
    setSelected(accountId);
    setAccount(NO_ACCOUNT);
    setError('');
  };

  const selectAccount = (accountId: string) => {
    changeSelection(accountId);
    setTab('Overview');
  };

  const backToList = () => {
    changeSelection('');
    setDialogKind('');
  };

  const openDialog = (kind: RecordKind) => {
    setReason('');
    setDialogKind(kind);
  };

  /** Sends one action for the open account, then reloads the account and the list. */
  async function sendAction(send: (accountId: string) => Promise<unknown>, tabAfter: Tab) {
    if (live.submitting || live.selected === '') return;
    const accountId = live.selected;
    const stillOpen = () => live.shown && live.selected === accountId;
    live.submitting = true;
    setSubmitting(true);
    setError('');
    try {
      try {
        await send(accountId);
      } catch (failure) {
        if (stillOpen()) setError(failureText(failure));
        return;
      }
      if (!live.shown) return;
      if (stillOpen()) {
        setDialogKind('');
        setReason('');
        setTab(tabAfter);
      }
      live.reloads += 1;
      const { token: reloadToken, term: reloadTerm } = live;
      const [accountAnswer, listAnswer] = await Promise.allSettled([
        fetchAccount(accountId, reloadToken),
        listPlayers(reloadTerm, reloadToken),
      ]);
      if (accountAnswer.status === 'fulfilled' && stillOpen()) setAccount(readAccount(accountAnswer.value));
      // A list for a term that has changed meanwhile is older than what the poll shows.
      if (listAnswer.status === 'fulfilled' && live.shown && live.term === reloadTerm) {
        setList(listAnswer.value);
      }
    } finally {
      live.submitting = false;
      if (live.shown) setSubmitting(false);
    }
  }

  const confirmDialog = () => {
    if (dialogKind === '' || reason.trim() === '') return;
    const record = { kind: dialogKind, reason, duration };
    void sendAction((accountId) => createRecord(accountId, token, record), dialogKind === 'NOTE' ? 'Notes' : 'Punishments');
  };

  const revoke = (recordId: string, revokeReason: string) => {
    void sendAction((accountId) => revokeRecord(accountId, token, recordId, revokeReason), 'Punishments');
  };

  return {
    search,
    setSearch,
    list,
    selected,
    account,
    tab,
    setTab,
    dialogKind,
    closeDialog: () => setDialogKind(''),
    reason,
    setReason,
    duration,
    setDuration,
    error,
    submitting,
    selectAccount,
    backToList,
    openDialog,
    confirmDialog,
    revoke,
  };
}

export type Directory = ReturnType<typeof useDirectory>;
