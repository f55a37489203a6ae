import { useEffect, useRef } from 'preact/hooks';
import { icons } from '../services';
import { recordNumber, type PlayerRecord } from './records';

interface Props {
  record: PlayerRecord;
  reason: string;
  onReason: (reason: string) => void;
  onClose: () => void;
  onConfirm: () => void;
}

/** Asks for the reason before an active BAN or MUTE is lifted. */
export function RevokeDialog({ record, reason, onReason, onClose, onConfirm }: Props) {
  const kind = record.type === 'BAN' ? 'BAN' : 'MUTE';
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => field.current?.focus(), []);
  return (
    <div class="player-modal-backdrop" onKeyDown={(event) => event.key === 'Escape' && onClose()}>
      <div class="player-modal" role="dialog" aria-modal="true" aria-labelledby="pm-revoke-title">
        <div class="player-section-heading">
          <h2 id="pm-revoke-title">Revoke {kind}</h2>
          <button type="button" class="icon-button" aria-label="Close" onClick={onClose}>
            <icons.X size={19} aria-hidden="true" />
          </button>
        </div>
        <p class="player-muted">Punishment #{recordNumber(record)}</p>
        <p class="player-warning">The original record stays in the player's history.</p>
        <label for="pm-revoke-reason">Reason for revocation</label>
        <textarea
          id="pm-revoke-reason"
          rows={4}
          placeholder="Enter reason..."
          value={reason}
          ref={field}
          onInput={(event) => onReason(event.currentTarget.value)}
        />
        <div class="player-modal-actions">
          <button type="button" class="secondary" onClick={onClose}>
            Cancel
          </button>
          <button type="button" class="player-primary" disabled={reason.trim() === ''} onClick={onConfirm}>
            Confirm revocation
          </button>
        </div>
      </div>
    </div>
  );
}
