import { useState } from 'preact/hooks';
import { icons, Modal } from '../services';
import { recordNumber, type PlayerRecord } from './records';

interface Props {
  record: PlayerRecord;
  onClose: () => void;
  /** With the reason trimmed. */
  onConfirm: (reason: string) => void;
}

/** Asks for the reason before an active BAN or MUTE is lifted; the reason is its own draft. */
export function RevokeDialog({ record, onClose, onConfirm }: Props) {
  const kind = record.type === 'BAN' ? 'BAN' : 'MUTE';
  const [reason, setReason] = useState('');
  return (
    <Modal class="player-modal-backdrop" panel="player-modal" labelledBy="pm-revoke-title" onClose={onClose}>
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
        autofocus
        onInput={(event) => setReason(event.currentTarget.value)}
      />
      <div class="player-modal-actions">
        <button type="button" class="secondary" onClick={onClose}>
          Cancel
        </button>
        <button type="button" class="player-primary" disabled={reason.trim() === ''} onClick={() => onConfirm(reason.trim())}>
          Confirm revocation
        </button>
      </div>
    </Modal>
  );
}
