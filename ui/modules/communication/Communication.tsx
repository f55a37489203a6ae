// The notices bell of the top bar: an unread badge and a dialog listing the
// member's notifications. Polls while it lives; opening or closing the dialog
// restarts the poll, so the dialog always opens on fresh data.
import { useEffect, useRef, useState } from 'preact/hooks';
import { icon, usePoll, useToken } from '../../core/services';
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

const LOAD_FAILED = 'Notifications could not be loaded.';
const MARK_FAILED = 'Notifications could not be marked as read.';

export default function Communication() {
  const token = useToken();
  const [notices, setNotices] = useState<Notice[]>([]);
  const [error, setError] = useState('');
  const [open, setOpen] = useState(false);
  // Aborted when the view goes, so a marking still running ends with it.
  const [lifetime] = useState(() => new AbortController());
  useEffect(() => () => lifetime.abort(), [lifetime]);
  // Counts successful markings: a load that started before one would bring
  // back the unread marks it has just cleared, so its answer is dropped.
  const markings = useRef(0);

  usePoll(
    async (signal) => {
      const markingsAtStart = markings.current;
      try {
        const list = await loadNotices(token, signal);
        if (signal.aborted || markings.current !== markingsAtStart) return;
        setNotices(list);
        setError('');
      } catch {
        if (!signal.aborted) setError(LOAD_FAILED);
      }
    },
    NOTICES_INTERVAL_MS,
    [token, open],
  );

  const markAll = async () => {
    try {
      await markAllRead(token, lifetime.signal);
      markings.current += 1;
      setNotices((list) => list.map((notice) => ({ ...notice, read: true })));
      setError('');
    } catch {
      if (!lifetime.signal.aborted) setError(MARK_FAILED);
    }
  };

  const unread = notices.filter(isUnread).length;
  return (
    <>
      <button
        type="button"
        class="icon-button com-bell"
        title="Notifications"
        aria-label="Notifications"
        aria-haspopup="dialog"
        onClick={() => setOpen(true)}
      >
        <Bell size={18} aria-hidden="true" />
        {unread > 0 && <span class="com-badge">{unread}</span>}
      </button>
      <NoticesDialog
        open={open}
        notices={notices}
        unread={unread}
        error={error}
        onMarkAll={markAll}
        onClose={() => setOpen(false)}
      />
    </>
  );
}
