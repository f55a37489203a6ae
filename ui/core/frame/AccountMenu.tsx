import { ChevronDown } from 'lucide-preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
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
 * The account button with its menu above it. The menu opens into its first
 * entry and closes when an entry or the button is pressed, on Escape, or
 * when the focus leaves it; the focus then goes back to the button. The
 * entries follow the button in the document, so Tab reaches them next.
 */
export function AccountMenu({ profile, onAccountSettings }: AccountMenuProps) {
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const { username, roles, busy, logout } = profile;

  useLayoutEffect(() => {
    if (open) menu.current?.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus();
  }, [open]);

  const close = () => {
    setOpen(false);
    button.current?.focus();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape' && open) {
      event.preventDefault();
      close();
    }
  };

  // Focus moving elsewhere in the page closes the menu and leaves the focus where it went.
  const onFocusOut = (event: FocusEvent) => {
    const to = event.relatedTarget;
    if (open && to instanceof Node && !(event.currentTarget as HTMLElement).contains(to)) setOpen(false);
  };

  return (
    <div class="account-wrap" onKeyDown={onKeyDown} onFocusOut={onFocusOut}>
      <button
        ref={button}
        type="button"
        class="account"
        aria-expanded={open}
        aria-controls="account-menu"
        onClick={() => setOpen(!open)}
      >
        <span class="avatar">{avatarLetter(username)}</span>
        <span>
          <strong>{username}</strong>
          <small>{roles.join(', ').toUpperCase()}</small>
        </span>
        <ChevronDown size={14} aria-hidden="true" />
      </button>
      {open && (
        <div class="account-menu" id="account-menu" ref={menu}>
          <button
            type="button"
            onClick={() => {
              close();
              onAccountSettings();
            }}
          >
            Account settings
          </button>
          <button
            type="button"
            disabled={busy}
            onClick={() => {
              close();
              logout();
            }}
          >
            Sign out
          </button>
        </div>
      )}
    </div>
  );
}
