import { icons, Modal, ViewLoading } from '../../core/services';
import { isUnread, type Notice } from './notices';

interface Props {
  /** Absent until the first load has answered or failed. */
  notices: Notice[] | undefined;
  unread: number;
  error: string;
  onMarkAll: () => void;
  onClose: () => void;
}

/** The modal list of notifications, open while it is shown; every way of closing ends in `onClose`. */
export function NoticesDialog({ notices, unread, error, onMarkAll, onClose }: Props) {
  return (
    <Modal class="com-dialog" labelledBy="com-notices-title" onClose={onClose}>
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
          {notices === undefined && !error && <ViewLoading />}
          {notices?.map((notice) => (
            <p key={notice.id} class="com-message">
              {isUnread(notice) ? '● ' : ''}
              {notice.text}
            </p>
          ))}
          {notices?.length === 0 && !error && <p class="com-empty">No notifications.</p>}
        </div>
      </div>
    </Modal>
  );
}
