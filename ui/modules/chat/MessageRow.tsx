// One message of the feed: avatar, meta line, the quote it answers, its
// text and the actions the member may take on it.
import { Heart, Reply, RotateCcw } from 'lucide-preact';
import { icons } from '../../core/services';
import type { ChatMessage } from './chatApi';
import { heartCount, initialOf, messageTime } from './formats';

export interface HeartShown {
  hearted: boolean;
  hearts: number;
  busy: boolean;
}

interface Props {
  message: ChatMessage;
  avatar?: string;
  highlighted: boolean;
  interactions: boolean;
  moderate: boolean;
  heart: HeartShown;
  /** Whether the quoted message is in the list, so that the quote can jump to it. */
  quoteInList: boolean;
  onJump: (id: string | number) => void;
  onReply: (message: ChatMessage) => void;
  onHeart: (message: ChatMessage) => void;
  /** `opener` takes the focus back when the dialog closes. */
  onModerate: (message: ChatMessage, opener: HTMLElement) => void;
}

export const messageElementId = (id: string | number) => `chat-message-${id}`;

export function MessageRow({ message, avatar, highlighted, interactions, moderate, heart, quoteInList, onJump, onReply, onHeart, onModerate }: Props) {
  const classes = ['server-chat-message', message.own && 'own', message.hidden && 'deleted', highlighted && 'highlighted'];
  const { reply } = message;
  const quoteBody = reply && (
    <>
      <Reply size={14} aria-hidden="true" />
      <strong>{reply.author}</strong>
      <span>{reply.text}</span>
    </>
  );
  const moderation = message.hidden ? 'Restore message' : 'Delete message';
  return (
    <article class={classes.filter(Boolean).join(' ')} id={messageElementId(message.id)} tabIndex={-1}>
      <div class="server-chat-avatar" aria-hidden="true">
        {avatar ? <img src={avatar} alt="" /> : initialOf(message.author)}
      </div>
      <div class="server-chat-body">
        <div class="server-chat-meta">
          <strong>{message.author}</strong>
          <time dateTime={message.time}>{messageTime(message.time)}</time>
          {message.hidden && <span class="server-chat-deleted">Deleted</span>}
        </div>
        {reply &&
          (quoteInList ? (
            <button type="button" class="server-chat-quote clickable" title="Go to original message" onClick={() => onJump(reply.id)}>
              {quoteBody}
            </button>
          ) : (
            <div class="server-chat-quote">{quoteBody}</div>
          ))}
        {message.replyUnavailable && (
          <div class="server-chat-quote">
            <Reply size={14} aria-hidden="true" />
            <span>Original message unavailable</span>
          </div>
        )}
        <p class="server-chat-text">{message.text}</p>
      </div>
      <div class="server-chat-actions">
        {interactions && !message.hidden && (
          <>
            <button type="button" class="server-chat-reply" title="Reply" aria-label="Reply" onClick={() => onReply(message)}>
              <Reply size={16} aria-hidden="true" />
            </button>
            <button
              type="button"
              class="server-chat-heart"
              title="Heart reaction"
              aria-label="Heart reaction"
              aria-pressed={heart.hearted}
              // Not `disabled`: a pressed button that disabled itself would drop the focus to the page.
              aria-disabled={heart.busy}
              onClick={() => onHeart(message)}
            >
              <Heart size={16} aria-hidden="true" />
            </button>
            {/* Beside the button, not in it: the button's name stays "Heart reaction". */}
            {heart.hearts > 0 && <span class="server-chat-heart-count">{heartCount(heart.hearts)}</span>}
          </>
        )}
        {moderate && (
          <button type="button" class="server-chat-delete" title={moderation} aria-label={moderation} onClick={(event) => onModerate(message, event.currentTarget)}>
            {message.hidden ? <RotateCcw size={16} aria-hidden="true" /> : <icons.Trash size={16} aria-hidden="true" />}
          </button>
        )}
      </div>
    </article>
  );
}
