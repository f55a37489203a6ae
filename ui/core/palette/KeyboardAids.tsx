// The keys that open the command palette and the shortcuts sheet, anywhere
// in the signed-in console. The two dialogs live in a chunk of their own,
// fetched the first time either is asked for.
import type { RefObject } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { KnownServer } from '../frame/openServer';
import { sidebarEntries } from '../frame/navigation';
import { memoized } from '../hooks/memoized';
import { holdsCommandKey } from '../keys';
import { hasPermission, type SignedInProfile } from '../session/SessionContext';
import type { PaletteActions } from './CommandPalette';

type Dialogs = typeof import('./dialogs');

let dialogs: Dialogs | undefined;
const loadDialogs = async (): Promise<Dialogs> => (dialogs ??= await import('./dialogs'));

export type Aid = 'palette' | 'shortcuts';

// Where a typed "?" is text: fields that take text, and editable content.
const TEXT_FIELDS = [
  'textarea',
  'select',
  '[contenteditable]:not([contenteditable="false"])',
  'input:not([type="checkbox"]):not([type="radio"]):not([type="button"]):not([type="submit"]):not([type="reset"])',
].join(', ');

const typingInto = (target: EventTarget | null): boolean => target instanceof Element && target.closest(TEXT_FIELDS) !== null;

/** The aid a key press asks for: the palette on Ctrl+K (⌘K on macOS), the sheet on "?" outside text fields. */
export function aidFor(event: KeyboardEvent): Aid | undefined {
  if (event.defaultPrevented || event.altKey) return undefined;
  if (event.key.toLowerCase() === 'k' && holdsCommandKey(event) && !event.shiftKey) return 'palette';
  if (event.key === '?' && !event.ctrlKey && !event.metaKey && !typingInto(event.target)) return 'shortcuts';
  return undefined;
}

interface Props {
  profile: SignedInProfile;
  /** The servers of the last directory read this session, read when the palette opens. */
  servers: RefObject<readonly KnownServer[]>;
  actions: PaletteActions;
  /** A choice opened a page: its heading takes the focus. */
  onLanded: () => void;
}

/** Opens either aid on its key while no other dialog is open; neither opens over another dialog. */
export const KeyboardAids = memoized(function KeyboardAids({ profile, servers, actions, onLanded }: Props) {
  const [shown, setShown] = useState<Aid>();
  const [loaded, setLoaded] = useState(() => dialogs);
  const landed = useRef(false);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const aid = aidFor(event);
      if (aid === undefined || document.querySelector('dialog[open]') !== null) return;
      event.preventDefault();
      setShown(aid);
      loadDialogs().then(setLoaded, () => setShown(undefined));
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);

  // Runs once the dialog has gone and handed the focus back, so a page's heading takes it from there.
  useLayoutEffect(() => {
    if (shown !== undefined || !landed.current) return;
    landed.current = false;
    onLanded();
  }, [shown]);

  if (shown === undefined || loaded === undefined) return null;
  const close = (lands = false) => {
    landed.current = lands;
    setShown(undefined);
  };
  if (shown === 'shortcuts') return <loaded.ShortcutsSheet onClose={() => close()} />;
  return (
    <loaded.CommandPalette
      pages={sidebarEntries(profile).map(({ name }) => name)}
      servers={servers.current ?? []}
      searchPlayers={hasPermission(profile, 'players.read')}
      actions={actions}
      onClose={close}
    />
  );
});
