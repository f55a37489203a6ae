import type { PlayerRecord } from '../punishments/records';
import { localDateTime } from './formats';

/** Notes or the whole history of an account, one card a record; nothing for none. */
export function RecordHistory({ records }: { records: PlayerRecord[] }) {
  return (
    <div class="player-history">
      {records.map((record) => (
        <article class="pm-record" key={record.id}>
          <strong>
            {record.type} {record.punishmentId ?? ''}
          </strong>
          <p>{record.reason}</p>
          <small>
            {record.author} · {localDateTime(record.date)}
          </small>
          {record.revokedAt != null && (
            <p>
              Revoked by {record.revokedBy}: {record.revokeReason}
            </p>
          )}
        </article>
      ))}
    </div>
  );
}
