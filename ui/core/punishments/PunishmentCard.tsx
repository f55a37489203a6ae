import { LockOpen, ShieldExclamationPoint } from 'lucide-preact';
import { useMemo } from 'preact/hooks';
import { memoized } from '../hooks/memoized';
import { formatRecordTime, recordNumber, type PlayerRecord, type PunishmentStatus } from './records';

interface Props {
  record: PlayerRecord;
  status: PunishmentStatus;
  /** The countdown while the record is active, else "—". */
  remaining: string;
  canRevoke: boolean;
  onRevoke: (record: PlayerRecord) => void;
}

const orDash = (text: string | undefined): string => (text === undefined || text === '' ? '—' : text);

function Field({ label, value }: { label: string; value: string }) {
  return (
    <div class="pm-field">
      <small>{label}</small>
      <span>{value}</span>
    </div>
  );
}

/**
 * One punishment record. A card is redrawn only when one of its inputs
 * changed, and then only its countdown unless the record or its status
 * changed too.
 */
export const PunishmentCard = memoized(function PunishmentCard({ record, status, remaining, canRevoke, onRevoke }: Props) {
  const revocable = status === 'ACTIVE' && canRevoke;
  // The same element again is not diffed again: only the countdown changes on a tick.
  const header = useMemo(() => <CardHeader record={record} status={status} />, [record, status]);
  const fixedFields = useMemo(() => <FixedFields record={record} />, [record]);
  const revocation = useMemo(() => record.revokedAt != null && <Revocation record={record} />, [record]);
  const footer = useMemo(() => revocable && <RevokeFooter record={record} onRevoke={onRevoke} />, [record, revocable, onRevoke]);
  return (
    <article class="pm-record">
      {header}
      <div class="pm-fields">
        {fixedFields}
        <Field label="Time remaining" value={remaining} />
      </div>
      {revocation}
      {footer}
    </article>
  );
});

function CardHeader({ record, status }: Pick<Props, 'record' | 'status'>) {
  return (
    <div class="pm-record-header">
      <ShieldExclamationPoint size={22} class={status === 'ACTIVE' ? 'pm-danger' : 'pm-muted'} aria-hidden="true" />
      <div class="pm-identity">
        <strong>{record.type}</strong>
        <small>#{recordNumber(record)}</small>
      </div>
      <span class={`pm-status ${status.toLowerCase()}`}>{status}</span>
    </div>
  );
}

function FixedFields({ record }: { record: PlayerRecord }) {
  return (
    <>
      <Field label="Reason" value={orDash(record.reason)} />
      <Field label="Duration" value={orDash(record.duration)} />
      <Field label="Issued by" value={orDash(record.author)} />
      <Field label="Issued at" value={record.issuedAt == null ? orDash(record.date) : formatRecordTime(record.issuedAt)} />
      <Field label="Expires at" value={formatRecordTime(record.expiresAt)} />
    </>
  );
}

function Revocation({ record }: { record: PlayerRecord }) {
  return (
    <div class="pm-revoked-info">
      <strong>Revoked by {record.revokedBy}</strong>
      <small>{formatRecordTime(record.revokedAt)}</small>
      <p>{record.revokeReason}</p>
    </div>
  );
}

function RevokeFooter({ record, onRevoke }: Pick<Props, 'record' | 'onRevoke'>) {
  return (
    <div class="pm-record-footer">
      <button type="button" class="secondary" onClick={() => onRevoke(record)}>
        <LockOpen size={14} aria-hidden="true" />
        {record.type === 'BAN' ? 'UNBAN' : 'UNMUTE'}
      </button>
    </div>
  );
}
