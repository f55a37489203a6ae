import { ChevronDown } from 'lucide-preact';
import { useState } from 'preact/hooks';
import type { SignedInProfile } from '../session/SessionContext';

/** The avatar letter: the user name's first character upper-cased, or "—". */
export function avatarLetter(username: string): string {
  const first = Array.from(username)[0];
  return first === undefined ? '—' : first.toUpperCase();
}

interface AccountMenuProps {
  profile: SignedInProfile;
  onAccountSettings: () => void;
}

/**
 * The account button with its menu above it. The menu stays open until one
 * of its entries or the button itself is pressed.
 */
export function AccountMenu({ profile, onAccountSettings }: AccountMenuProps) {
  const [open, setOpen] = useState(false);
  const { username, roles, busy, logout } = profile;
  return (
    <div class="account-wrap">
      {open && (
        <div class="account-menu">
          <button
            type="button"
            onClick={() => {
              setOpen(false);
              onAccountSettings();
            }}
          >
            Account settings
          </button>
          <button
            type="button"
            disabled={busy}
            onClick={() => {
              setOpen(false);
              logout();
            }}
          >
            Sign out
          </button>
        </div>
      )}
      <button type="button" class="account" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span class="avatar">{avatarLetter(username)}</span>
        <span>
          <strong>{username}</strong>
          <small>{roles.join(', ').toUpperCase()}</small>
        </span>
        <ChevronDown size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
