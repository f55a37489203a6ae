// The composer: the error line, the reply bar, the growing field with its
// send button, and the hint with the length counter.
import { ArrowUp, Reply } from 'lucide-preact';
import type { Ref } from 'preact';
import { icons } from '../../core/services';
import { TEXT_LIMIT, type ChatMessage } from './chatApi';

/** The one error the composer does not show: the moderation dialog does. */
export const MODERATION_FAILED = 'Chat moderation failed.';

interface Props {
  field: Ref<HTMLTextAreaElement>;
  draft: string;
  replyTarget?: ChatMessage;
  error: string;
  canSend: boolean;
  onDraft: (text: string) => void;
  onSend: () => void;
  onCancelReply: () => void;
}

/** Enter sends, Shift+Enter breaks the line, Escape cancels a reply; an input method's keys are its own. */
function onKey(event: KeyboardEvent, { replyTarget, onSend, onCancelReply }: Props) {
  if (event.isComposing || event.keyCode === 229) return;
  if (event.key === 'Enter' && !event.shiftKey) {
    event.preventDefault();
    onSend();
  } else if (event.key === 'Escape' && replyTarget) {
    event.preventDefault();
    onCancelReply();
  }
}

export function Composer(props: Props) {
  const { field, draft, replyTarget, error, canSend, onDraft, onSend, onCancelReply } = props;
  return (
    <form
      class="server-chat-composer"
      onSubmit={(event) => {
        event.preventDefault();
        onSend();
      }}
    >
      {error !== '' && error !== MODERATION_FAILED && (
        <p class="server-chat-error" role="alert">
          {error}
        </p>
      )}
      {replyTarget && (
        <div class="server-chat-reply-draft">
          <Reply size={14} aria-hidden="true" />
          <span class="server-chat-reply-author">Replying to {replyTarget.author}</span>
          <span class="server-chat-reply-text">{replyTarget.text}</span>
          <button type="button" title="Cancel reply" aria-label="Cancel reply" onClick={onCancelReply}>
            <icons.X size={14} aria-hidden="true" />
          </button>
        </div>
      )}
      <div class="server-chat-input">
        <textarea
          ref={field}
          rows={1}
          maxLength={TEXT_LIMIT}
          placeholder="Write a message…"
          aria-label="Write a message…"
          value={draft}
          onInput={(event) => onDraft(event.currentTarget.value)}
          onKeyDown={(event) => onKey(event, props)}
        />
        <button type="submit" title="Send" aria-label="Send" disabled={!canSend}>
          <ArrowUp size={18} aria-hidden="true" />
        </button>
      </div>
      <div class="server-chat-hint">
        <span>Send with Enter · Shift + Enter for a new line</span>
        {draft !== '' && (
          <span>
            {draft.length}/{TEXT_LIMIT}
          </span>
        )}
      </div>
    </form>
  );
}
