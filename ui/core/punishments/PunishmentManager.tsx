import { ShieldCheck } from 'lucide-preact';
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { usePoll } from '../services';
import { PunishmentCard } from './PunishmentCard';
import { countdown, isNote, rateRecords, runsOnTheClock, STATUSES, type PlayerRecord, type PunishmentStatus } from './records';
import { RevokeDialog } from './RevokeDialog';
import './punishments.css';

const CLOCK_INTERVAL_MS = 1_000;
const COUNTED: readonly PunishmentStatus[] = ['ACTIVE', 'EXPIRED', 'REVOKED'];
type Filter = 'ALL' | PunishmentStatus;
const FILTERS: readonly Filter[] = ['ALL', ...STATUSES];

interface Props {
  records: PlayerRecord[];
  canRevoke?: boolean;
  onRevoke: (recordId: string, reason: string) => void;
}

/**
 * The account's punishments with their status at the current time; notes are
 * left out. The clock ticks every second but moves the shown time only while
 * a countdown runs, and then the cards whose text stays the same are not
 * drawn again.
 */
export function PunishmentManager({ records, canRevoke = false, onRevoke }: Props) {
  const [filter, setFilter] = useState<Filter>('ALL');
  const [now, setNow] = useState(() => Date.now());
  const [chosen, setChosen] = useState<PlayerRecord | undefined>();

  const punishments = useMemo(() => records.filter((record) => !isNote(record)), [records]);
  const { rated, counts } = useMemo(() => rateRecords(punishments, now), [punishments, now]);
  const ticking = rated.some(runsOnTheClock);
  usePoll(
    () => {
      if (ticking) setNow(Date.now());
    },
    CLOCK_INTERVAL_MS,
    [],
    { skipWhileBusy: false },
  );
  // Records that arrive after a quiet spell are rated at the time they arrive, not at the last tick.
  const arrived = useRef(false);
  useLayoutEffect(() => {
    if (arrived.current) setNow(Date.now());
    arrived.current = true;
  }, [punishments]);
  const shown = filter === 'ALL' ? rated : rated.filter((entry) => entry.status === filter);

  const openRevoke = useCallback((record: PlayerRecord) => setChosen(record), []);
  const confirmRevoke = (reason: string) => {
    if (!chosen || reason === '') return;
    setChosen(undefined);
    onRevoke(chosen.id, reason);
  };

  return (
    <div class="punishment-manager">
      <div class="pm-metrics">
        {COUNTED.map((status) => (
          <div class="pm-metric" key={status}>
            <small>{status}</small>
            <strong>{counts[status]}</strong>
          </div>
        ))}
      </div>
      <div class="pm-filters">
        {FILTERS.map((name) => (
          <button
            type="button"
            key={name}
            class={name === filter ? 'active' : undefined}
            aria-pressed={name === filter}
            onClick={() => setFilter(name)}
          >
            {name}
          </button>
        ))}
      </div>
      {shown.length === 0 ? (
        <div class="player-empty">
          <ShieldCheck size={30} aria-hidden="true" />
          <strong>No punishments found</strong>
          <p>No records match the selected filter.</p>
        </div>
      ) : (
        shown.map(({ record, status }) => (
          <PunishmentCard
            key={record.id}
            record={record}
            status={status}
            remaining={status === 'ACTIVE' ? countdown(record.expiresAt, now) : '—'}
            canRevoke={canRevoke}
            onRevoke={openRevoke}
          />
        ))
      )}
      {chosen && (
        <RevokeDialog key={chosen.id} record={chosen} onClose={() => setChosen(undefined)} onConfirm={confirmRevoke} />
      )}
    </div>
  );
}
