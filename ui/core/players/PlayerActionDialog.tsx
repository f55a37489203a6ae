import { useState } from 'preact/hooks';
import { Modal } from '../services';
import type { NewRecord, RecordKind } from './playersApi';

export const DURATIONS = ['10 minutes', '1 hour', '24 hours', '7 days', '30 days', 'Permanent'] as const;

interface Props {
  kind: RecordKind;
  title: string;
  /** The account has a verified Minecraft profile. */
  linked: boolean;
  /** The page's duration choice: kept while the page is open, for every later create. */
  duration: string;
  onDuration: (duration: string) => void;
  error: string;
  submitting: boolean;
  onCancel: () => void;
  onConfirm: (record: NewRecord) => void;
}

const REASON_MAX_LENGTH = 4_000;

/** Issues a BAN, MUTE, WARN or NOTE for the open account; the reason is its own draft. */
export function PlayerActionDialog({ kind, title, linked, duration, onDuration, error, submitting, onCancel, onConfirm }: Props) {
  const [reason, setReason] = useState('');
  const timed = kind === 'BAN' || kind === 'MUTE';
  return (
    <Modal class="player-modal-backdrop" panel="player-modal" labelledBy="player-action-title" busy={submitting} onClose={onCancel}>
      <div class="player-section-heading">
        <h2 id="player-action-title">
          {kind} · {title}
        </h2>
      </div>
      {timed && (
        <p class="player-muted">
          {linked
            ? 'Applies to the Hub and to the linked Minecraft profile when Ostrel is connected to moderation.'
            : 'Applies to the Hub. This account needs a verified Minecraft profile for in-game enforcement.'}
        </p>
      )}
      <textarea
        aria-label="Reason"
        placeholder="Reason"
        maxLength={REASON_MAX_LENGTH}
        rows={5}
        value={reason}
        onInput={(event) => setReason(event.currentTarget.value)}
      />
      {timed && (
        <select aria-label="Duration" value={duration} onChange={(event) => onDuration(event.currentTarget.value)}>
          {DURATIONS.map((choice) => (
            <option key={choice} value={choice}>
              {choice}
            </option>
          ))}
        </select>
      )}
      {error !== '' && (
        <p class="player-error" role="alert">
          {error}
        </p>
      )}
      <div class="player-modal-actions">
        <button type="button" class="secondary" disabled={submitting} onClick={onCancel}>
          Cancel
        </button>
        <button
          type="button"
          class="player-primary"
          disabled={submitting || reason.trim() === ''}
          onClick={() => onConfirm({ kind, reason, duration })}
        >
          Confirm
        </button>
      </div>
    </Modal>
  );
}
