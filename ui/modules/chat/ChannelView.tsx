// One open channel: its reads, its change signal, its avatars and every
// piece of state the member builds up in it. The Chat view gives each
// channel a fresh one, so a switch drops all of it.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { icons, useToken, webSocketUrl } from '../../core/services';
import { isSuccess, postAction, type ChannelKey, type ChatMessage } from './chatApi';
import { Composer, MODERATION_FAILED } from './Composer';
import { Feed } from './Feed';
import { messageElementId, MessageRow, type HeartShown } from './MessageRow';
import { ModerationDialog } from './ModerationDialog';
import { useAvatars } from './useAvatars';
import { useChangeSignal } from './useChangeSignal';
import { useHistory, type ConnectionStatus } from './useHistory';

export const CHANNELS: ReadonlyArray<{ key: ChannelKey; label: string }> = [
  { key: 'team', label: 'Team chat' },
  { key: 'public', label: 'Global chat' },
];

const STATUS_TEXT: Record<ConnectionStatus, string> = { live: 'Live', loading: 'Loading…', offline: 'Reconnecting…' };

const SEND_FAILED = 'Message could not be sent.';
const REPLY_GONE = 'Original message unavailable';
const HEART_FAILED = 'Reaction could not be saved.';

export const FIELD_MAX_HEIGHT_PX = 142;
export const AT_BOTTOM_PX = 48;
export const HIGHLIGHT_MS = 1_800;

interface Props {
  channel: ChannelKey;
  onSwitch: (channel: ChannelKey) => void;
}

const prefersReducedMotion = () => window.matchMedia?.('(prefers-reduced-motion: reduce)').matches === true;

export function ChannelView({ channel, onSwitch }: Props) {
  const token = useToken();
  const history = useHistory(token, channel);
  useChangeSignal(webSocketUrl(), token, () => void history.read());
  const avatars = useAvatars(token, history.messages);
  const label = CHANNELS.find((entry) => entry.key === channel)!.label;

  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );
  const field = useRef<HTMLTextAreaElement>(null);
  const feed = useRef<HTMLDivElement>(null);

  const [draft, setDraft] = useState('');
  // What the field holds now, also before the render that follows an input.
  const draftNow = useRef(draft);
  draftNow.current = draft;
  const editDraft = (text: string) => {
    draftNow.current = text;
    setDraft(text);
  };
  const [replyTarget, setReplyTarget] = useState<ChatMessage>();
  const sending = useRef(false);
  const [error, setError] = useState('');

  const [pendingHearts, setPendingHearts] = useState<ReadonlyMap<string | number, boolean>>(new Map());
  const heartsInFlight = useRef(new Set<string | number>());

  const [moderationTarget, setModerationTarget] = useState<ChatMessage>();
  const [reason, setReason] = useState('');
  const [moderating, setModerating] = useState(false);
  const moderationBusy = useRef(false);
  const moderationOpener = useRef<HTMLElement | undefined>(undefined);

  const stickToBottom = useRef(true);
  const [atBottom, setAtBottom] = useState(true);
  const [highlighted, setHighlighted] = useState<string | number>();
  const highlightTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(highlightTimer.current), []);

  useLayoutEffect(() => {
    const input = field.current;
    if (input) {
      input.style.height = 'auto';
      input.style.height = `${Math.min(input.scrollHeight, FIELD_MAX_HEIGHT_PX)}px`;
    }
    const list = feed.current;
    if (list && stickToBottom.current) list.scrollTop = list.scrollHeight;
  }, [history.messages, draft, replyTarget]);

  useEffect(() => {
    if (moderationTarget || !moderationOpener.current) return;
    const opener = moderationOpener.current;
    moderationOpener.current = undefined;
    if (opener.isConnected) opener.focus();
  }, [moderationTarget]);

  const focusField = () => field.current?.focus();

  const send = async () => {
    const began = draftNow.current;
    const text = began.trim();
    const target = replyTarget;
    if (text === '' || sending.current || (target && !history.interactions)) return;
    sending.current = true;
    setError('');
    try {
      const status = await postAction(token, { action: 'send', channel, text, ...(target ? { replyTo: target.id } : {}) });
      if (!alive.current) return;
      if (!isSuccess(status)) {
        setError(status === 404 && target ? REPLY_GONE : SEND_FAILED);
        return;
      }
      setDraft((now) => (now === began ? '' : now));
      setReplyTarget((now) => (now && target && now.id === target.id ? undefined : now));
      stickToBottom.current = true;
      await history.read(true);
    } catch {
      if (alive.current) setError(SEND_FAILED);
    } finally {
      sending.current = false;
      if (alive.current) focusField();
    }
  };

  const toggleHeart = async (message: ChatMessage) => {
    if (!history.interactions || heartsInFlight.current.has(message.id)) return;
    const active = !message.hearted;
    heartsInFlight.current.add(message.id);
    setPendingHearts((before) => new Map(before).set(message.id, active));
    setError('');
    try {
      const status = await postAction(token, { action: 'heart', channel, id: message.id, active });
      if (!alive.current) return;
      if (!isSuccess(status)) setError(HEART_FAILED);
      await history.read(true);
    } catch {
      if (alive.current) setError(HEART_FAILED);
    } finally {
      heartsInFlight.current.delete(message.id);
      setPendingHearts((before) => {
        const after = new Map(before);
        after.delete(message.id);
        return after;
      });
    }
  };

  const heartShown = (message: ChatMessage): HeartShown => {
    const requested = pendingHearts.get(message.id);
    if (requested === undefined) return { hearted: message.hearted, hearts: message.hearts, busy: false };
    return { hearted: requested, hearts: message.hearts + Number(requested) - Number(message.hearted), busy: true };
  };

  const openModeration = (message: ChatMessage, opener: HTMLElement) => {
    moderationOpener.current = opener;
    setReason('');
    setError('');
    setModerationTarget(message);
  };
  const closeModeration = () => {
    setModerationTarget(undefined);
    setError('');
  };
  const confirmModeration = async () => {
    const target = moderationTarget;
    const text = reason.trim();
    if (!target || text === '' || moderationBusy.current) return;
    moderationBusy.current = true;
    setModerating(true);
    setError('');
    try {
      const status = await postAction(token, { action: 'moderate', channel, id: target.id, hidden: !target.hidden, text });
      if (!alive.current) return;
      if (!isSuccess(status)) {
        setError(MODERATION_FAILED);
        return;
      }
      closeModeration();
      await history.read(true);
    } catch {
      if (alive.current) setError(MODERATION_FAILED);
    } finally {
      moderationBusy.current = false;
      setModerating(false);
    }
  };

  const chooseReply = (message: ChatMessage) => {
    setReplyTarget(message);
    setError('');
    focusField();
  };
  const cancelReply = () => {
    setReplyTarget(undefined);
    focusField();
  };

  const jumpTo = (id: string | number) => {
    const element = document.getElementById(messageElementId(id));
    if (!element) return;
    stickToBottom.current = false;
    element.scrollIntoView({ block: 'center', behavior: prefersReducedMotion() ? 'auto' : 'smooth' });
    element.focus({ preventScroll: true });
    clearTimeout(highlightTimer.current);
    setHighlighted(id);
    highlightTimer.current = setTimeout(() => setHighlighted(undefined), HIGHLIGHT_MS);
  };

  const onScroll = () => {
    const list = feed.current!;
    const bottom = list.scrollHeight - list.scrollTop - list.clientHeight < AT_BOTTOM_PX;
    stickToBottom.current = bottom;
    setAtBottom(bottom);
  };
  const jumpToLatest = () => {
    const list = feed.current!;
    list.scrollTop = list.scrollHeight;
    stickToBottom.current = true;
  };

  const ids = new Set(history.messages.map((message) => String(message.id)));
  const canSend = draft.trim() !== '' && !(replyTarget && !history.interactions);
  return (
    <section class="server-chat" aria-labelledby="server-chat-title">
      <header class="server-chat-header">
        <icons.MessageCircle size={22} aria-hidden="true" />
        <h1 id="server-chat-title">Chat</h1>
        <div class="server-chat-channels" role="group" aria-label="Chat channel">
          {CHANNELS.map((entry) => (
            <button type="button" key={entry.key} aria-pressed={entry.key === channel} onClick={() => entry.key !== channel && onSwitch(entry.key)}>
              {entry.label}
            </button>
          ))}
        </div>
        <div class={`server-chat-status ${history.status}`} role="status">
          <span class="server-chat-dot" aria-hidden="true" />
          {STATUS_TEXT[history.status]}
        </div>
      </header>
      <Feed
        feed={feed}
        label={label}
        messages={history.messages}
        status={history.status}
        atBottom={atBottom}
        onScroll={onScroll}
        onJumpToLatest={jumpToLatest}
        row={(message) => (
          <MessageRow
            message={message}
            avatar={avatars.get(message.avatarId)}
            highlighted={highlighted !== undefined && String(highlighted) === String(message.id)}
            interactions={history.interactions}
            moderate={history.moderate}
            heart={heartShown(message)}
            quoteInList={message.reply !== undefined && ids.has(String(message.reply.id))}
            onJump={jumpTo}
            onReply={chooseReply}
            onHeart={(target) => void toggleHeart(target)}
            onModerate={openModeration}
          />
        )}
      />
      <Composer
        field={field}
        draft={draft}
        replyTarget={replyTarget}
        error={error}
        canSend={canSend}
        onDraft={editDraft}
        onSend={() => void send()}
        onCancelReply={cancelReply}
      />
      {moderationTarget && (
        <ModerationDialog
          target={moderationTarget}
          reason={reason}
          busy={moderating}
          error={error}
          onReason={setReason}
          onConfirm={() => void confirmModeration()}
          onClose={closeModeration}
        />
      )}
    </section>
  );
}
