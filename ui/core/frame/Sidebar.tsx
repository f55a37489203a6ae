import { ChevronDown, CircleQuestionMark } from 'lucide-preact';
import type { OverviewRecord } from '../dashboard/status';
import { memoized } from '../hooks/memoized';
import brandImage from '../images/128x128.png';
import type { SignedInProfile } from '../session/SessionContext';
import { AccountMenu } from './AccountMenu';
import { APP_NAME, APP_VERSION, WORKSPACE } from './appInfo';
import { sidebarEntries, type ModuleName } from './navigation';

/** The count shown on an entry, or undefined when it carries no badge. */
function badge(name: ModuleName, overview: OverviewRecord | undefined): number | undefined {
  const count = name === 'Ticket' ? overview?.tickets : name === 'Reports' ? overview?.reports : undefined;
  return typeof count === 'number' && count > 0 ? count : undefined;
}

interface SidebarProps {
  profile: SignedInProfile;
  current: ModuleName;
  overview: OverviewRecord | undefined;
  /** A sidebar entry was pressed: it becomes current and the filter empties. */
  onEntry: (name: ModuleName) => void;
  onAccountSettings: () => void;
  onHelp: () => void;
}

export const Sidebar = memoized(function Sidebar({ profile, current, overview, onEntry, onAccountSettings, onHelp }: SidebarProps) {
  return (
    <aside class="sidebar">
      <div class="brand">
        <span class="brand-symbol">
          <img src={brandImage} width={36} height={36} alt="" />
        </span>
        <div>
          <strong>{APP_NAME}</strong>
          <small>Management console</small>
        </div>
      </div>
      <div class="workspace">
        <span class="workspace-icon">V</span>
        <div>
          <strong>{WORKSPACE}</strong>
          <small>Development workspace</small>
        </div>
        <ChevronDown size={14} aria-hidden="true" />
      </div>
      <div class="nav-label">WORKSPACE</div>
      <nav>
        {sidebarEntries(profile).map(({ name, Icon }) => {
          const count = badge(name, overview);
          return (
            <button
              key={name}
              type="button"
              class={name === current ? 'nav-item active' : 'nav-item'}
              aria-current={name === current ? 'page' : undefined}
              onClick={() => onEntry(name)}
            >
              <Icon size={17} aria-hidden="true" />
              <span>{name}</span>
              {count !== undefined && <span class="count">{count}</span>}
            </button>
          );
        })}
      </nav>
      <div class="sidebar-bottom">
        <button type="button" class="nav-item" onClick={onHelp}>
          <CircleQuestionMark size={17} aria-hidden="true" />
          <span>Help & documentation</span>
        </button>
        <AccountMenu profile={profile} onAccountSettings={onAccountSettings} />
        <div class="version">
          {APP_NAME} v{APP_VERSION}
        </div>
      </div>
    </aside>
  );
});
