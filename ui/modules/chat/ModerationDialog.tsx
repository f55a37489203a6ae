// Hiding or restoring a message, with a required reason.
import { Modal } from '../../core/services';
import { TEXT_LIMIT, type ChatMessage } from './chatApi';
import { MODERATION_FAILED } from './Composer';

interface Props {
  target: ChatMessage;
  reason: string;
  busy: boolean;
  error: string;
  onReason: (text: string) => void;
  onConfirm: () => void;
  onClose: () => void;
}

export function ModerationDialog({ target, reason, busy, error, onReason, onConfirm, onClose }: Props) {
  const title = target.hidden ? 'Restore message' : 'Delete message';
  return (
    <Modal labelledBy="chat-moderation-title" class="server-chat-moderation" busy={busy} onClose={onClose}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          onConfirm();
        }}
      >
        <h2 id="chat-moderation-title">{title}</h2>
        <blockquote class="server-chat-moderation-quote">{target.text}</blockquote>
        <label for="chat-moderation-reason">Moderation reason</label>
        <textarea
          id="chat-moderation-reason"
          required
          autofocus
          maxLength={TEXT_LIMIT}
          value={reason}
          onInput={(event) => onReason(event.currentTarget.value)}
        />
        {error === MODERATION_FAILED && (
          <p class="server-chat-moderation-error" role="alert">
            {error}
          </p>
        )}
        <div class="server-chat-moderation-buttons">
          <button type="button" disabled={busy} onClick={onClose}>
            Cancel
          </button>
          <button type="submit" class="primary" disabled={busy || reason.trim() === ''}>
            {title}
          </button>
        </div>
      </form>
    </Modal>
  );
}
