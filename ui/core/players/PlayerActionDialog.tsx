import { useEffect, useRef } from 'preact/hooks';
import { DURATIONS } from './useDirectory';
import type { RecordKind } from './playersApi';

interface Props {
  kind: RecordKind;
  title: string;
  /** The account has a verified Minecraft profile. */
  linked: boolean;
  reason: string;
  onReason: (reason: string) => void;
  duration: string;
  onDuration: (duration: string) => void;
  error: string;
  submitting: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

const REASON_MAX_LENGTH = 4_000;

/** Issues a BAN, MUTE, WARN or NOTE for the open account. */
export function PlayerActionDialog(props: Props) {
  const { kind, title, linked, reason, duration, error, submitting } = props;
  const timed = kind === 'BAN' || kind === 'MUTE';
  const cancel = () => !submitting && props.onCancel();
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => field.current?.focus(), []);
  return (
    <div class="player-modal-backdrop" onKeyDown={(event) => event.key === 'Escape' && cancel()}>
      <div class="player-modal" role="dialog" aria-modal="true" aria-labelledby="player-action-title">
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
          ref={field}
          onInput={(event) => props.onReason(event.currentTarget.value)}
        />
        {timed && (
          <select aria-label="Duration" value={duration} onChange={(event) => props.onDuration(event.currentTarget.value)}>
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
          <button type="button" class="secondary" disabled={submitting} onClick={props.onCancel}>
            Cancel
          </button>
          <button type="button" class="player-primary" disabled={submitting || reason.trim() === ''} onClick={props.onConfirm}>
            Confirm
          </button>
        </div>
      </div>
    </div>
  );
}
