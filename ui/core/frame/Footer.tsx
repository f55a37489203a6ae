import { ShieldCheck } from 'lucide-preact';
import { CONNECTION_LABELS, type ConnectionState } from '../dashboard/status';
import { memoized } from '../hooks/memoized';

const CONNECTED_GREEN = '#39b87c';

export const Footer = memoized(function Footer({ connection }: { connection: ConnectionState }) {
  return (
    <footer>
      <span>
        <ShieldCheck size={13} aria-hidden="true" />
        Local development environment
      </span>
      <span>Quillmere Studio</span>
      <span role="status">
        {/* Amber from the stylesheet unless connected. */}
        <span class="offline-dot" style={connection === 'connected' ? { background: CONNECTED_GREEN } : undefined} />
        {CONNECTION_LABELS[connection]}
      </span>
    </footer>
  );
});
