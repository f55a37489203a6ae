import { useEffect, useRef } from 'preact/hooks';
import { icons } from '../../core/services';
import { isUnread, type Notice } from './notices';

interface Props {
  open: boolean;
  notices: Notice[];
  unread: number;
  error: string;
  onMarkAll: () => void;
  onClose: () => void;
}

/** The modal list of notifications; it follows `open` and reports every way of closing through `onClose`. */
export function NoticesDialog({ open, notices, unread, error, onMarkAll, onClose }: Props) {
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (open && !element.open) element.showModal();
    if (!open && element.open) element.close();
  }, [open]);

  const closeOnEscape = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    onClose();
  };

  return (
    <dialog ref={dialog} class="com-dialog" aria-labelledby="com-notices-title" onClose={onClose} onKeyDown={closeOnEscape}>
      <div class="com-root">
        <div class="com-head">
          <h2 id="com-notices-title">Notifications</h2>
          <button type="button" class="com-close" aria-label="Close" onClick={onClose}>
            <icons.X size={18} aria-hidden="true" />
          </button>
        </div>
        {error && <p role="alert" class="com-error">{error}</p>}
        <div class="com-tools">
          <button type="button" disabled={unread === 0} onClick={onMarkAll}>
            Mark all read
          </button>
        </div>
        <div class="com-list">
          {notices.map((notice) => (
            <p key={notice.id} class="com-message">
              {isUnread(notice) ? '● ' : ''}
              {notice.text}
            </p>
          ))}
          {notices.length === 0 && !error && <p class="com-empty">No notifications.</p>}
        </div>
      </div>
    </dialog>
  );
}
