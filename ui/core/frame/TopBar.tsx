import { MessageCircle, Search } from 'lucide-preact';
import { memoized } from '../hooks/memoized';
import { LazyView } from './LazyView';
import type { ModuleName } from './navigation';

interface TopBarProps {
  current: ModuleName;
  filter: string;
  onFilter: (text: string) => void;
  /** Switch module keeping the filter text (the chat and "News" buttons). */
  onOpen: (name: ModuleName) => void;
}

export const TopBar = memoized(function TopBar({ current, filter, onFilter, onOpen }: TopBarProps) {
  return (
    <header class="topbar">
      <div class="breadcrumb">
        Workspace <span>/</span> <strong>{current}</strong>
      </div>
      <div class="top-actions">
        {current !== 'Chat' && (
          <label class="search">
            <Search size={16} aria-hidden="true" />
            <input
              type="text"
              aria-label="Filter visible data"
              placeholder="Filter visible data..."
              value={filter}
              onInput={(event) => onFilter(event.currentTarget.value)}
            />
          </label>
        )}
        <button type="button" class="icon-button" aria-label="Open chat" title="Open chat" onClick={() => onOpen('Chat')}>
          <MessageCircle size={18} aria-hidden="true" />
        </button>
        <LazyView name="Communication" inputs={{}} loading="line" />
        <button type="button" class="icon-button" onClick={() => onOpen('News')}>
          News
        </button>
        <span class="demo-label">DEVELOPMENT</span>
      </div>
    </header>
  );
});
