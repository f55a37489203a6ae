// The message feed: a log with a day separator wherever the long date
// changes, the empty state, and the jump button while not at the end.
import { ArrowDown } from 'lucide-preact';
import { Fragment, type ComponentChildren, type Ref } from 'preact';
import { icons } from '../../core/services';
import type { ChatMessage } from './chatApi';
import { dayOf } from './formats';
import type { ConnectionStatus } from './useHistory';

const EMPTY_TEXT: Record<ConnectionStatus, string> = {
  loading: 'Loading…',
  offline: 'Chat could not be loaded.',
  live: 'No messages yet.',
};

interface Props {
  feed: Ref<HTMLDivElement>;
  label: string;
  messages: readonly ChatMessage[];
  status: ConnectionStatus;
  atBottom: boolean;
  onScroll: () => void;
  onJumpToLatest: () => void;
  row: (message: ChatMessage) => ComponentChildren;
}

export function Feed({ feed, label, messages, status, atBottom, onScroll, onJumpToLatest, row }: Props) {
  return (
    <div class="server-chat-timeline">
      <div class="server-chat-feed" ref={feed} role="log" tabIndex={0} aria-label={label} onScroll={onScroll}>
        {messages.length === 0 ? (
          <div class="server-chat-empty">
            <icons.MessageCircle size={28} aria-hidden="true" />
            <p role="status">{EMPTY_TEXT[status]}</p>
          </div>
        ) : (
          messages.map((message, index) => {
            const day = dayOf(message.time);
            const newDay = index === 0 || day !== dayOf(messages[index - 1].time);
            return (
              <Fragment key={message.id}>
                {newDay && (
                  <div class="server-chat-day">
                    <time dateTime={message.time}>{day}</time>
                  </div>
                )}
                {row(message)}
              </Fragment>
            );
          })
        )}
      </div>
      {!atBottom && (
        <button type="button" class="server-chat-jump" onClick={onJumpToLatest}>
          <ArrowDown size={14} aria-hidden="true" />
          Latest messages
        </button>
      )}
    </div>
  );
}
