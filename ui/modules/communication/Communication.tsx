// The notices bell of the top bar: an unread badge and a dialog listing the
// member's notifications. Polls while it lives; opening or closing the dialog
// restarts the poll, so the dialog always opens on fresh data.
import { useState } from 'preact/hooks';
import { icon, useResource, useToken } from '../../core/services';
import { isUnread, loadNotices, markAllRead, NOTICES_INTERVAL_MS, type Notice } from './notices';
import { NoticesDialog } from './NoticesDialog';
import './Communication.css';

const Bell = icon('bell', [
  ['path', { d: 'M10.268 21a2 2 0 0 0 3.464 0' }],
  [
    'path',
    {
      d: 'M3.262 15.326A1 1 0 0 0 4 17h16a1 1 0 0 0 .74-1.673C19.41 13.956 18 12.499 18 8A6 6 0 0 0 6 8c0 4.499-1.411 5.956-2.738 7.326',
    },
  ],
]);

/** The bell's name for assistive technology, with the unread count when there is one. */
export const bellName = (unread: number) => (unread > 0 ? `Notifications, ${unread} unread` : 'Notifications');

const LOAD_FAILED = 'Notifications could not be loaded.';
const MARK_FAILED = 'Notifications could not be marked as read.';

export default function Communication() {
  const token = useToken();
  const [error, setError] = useState('');
  const [open, setOpen] = useState(false);
  const notices = useResource((signal) => loadNotices(token, signal), NOTICES_INTERVAL_MS, [token, open], {
    initial: [] as Notice[],
    onAnswer: () => setError(''),
    onFailure: () => setError(LOAD_FAILED),
  });

  // A load that started before a successful marking would bring back the
  // marks it has just cleared: the marking's own outcome drops it.
  const markAll = () =>
    notices
      .act(
        (signal) => markAllRead(token, signal),
        (list) => list.map((notice) => ({ ...notice, read: true })),
      )
      .then(
        () => setError(''),
        () => setError(MARK_FAILED),
      );

  const unread = notices.data.filter(isUnread).length;
  return (
    <>
      <button
        type="button"
        class="icon-button com-bell"
        title="Notifications"
        aria-label={bellName(unread)}
        aria-haspopup="dialog"
        onClick={() => setOpen(true)}
      >
        <Bell size={18} aria-hidden="true" />
        {unread > 0 && (
          <span class="com-badge" aria-hidden="true">
            {unread}
          </span>
        )}
      </button>
      {open && (
        <NoticesDialog notices={notices.settled ? notices.data : undefined} unread={unread} error={error} onMarkAll={markAll} onClose={() => setOpen(false)} />
      )}
    </>
  );
}
