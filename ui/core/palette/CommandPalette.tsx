import { useLayoutEffect, useState } from 'preact/hooks';
import { Modal } from '../dialog/Modal';
import type { KnownServer } from '../frame/openServer';
import type { ModuleName } from '../frame/navigation';
import { useToken } from '../services';
import { findChoices, type Choice } from './choices';
import { usePlayerSearch, type PlayerSearch } from './usePlayerSearch';

/** What the palette's choices do; the frame carries them out. */
export interface PaletteActions {
  openPage: (name: ModuleName) => void;
  openPlayer: (name: string) => void;
  openServer: (id: string) => void;
  refresh: () => void;
  openChat: () => void;
  signOut: () => void;
}

export interface PaletteProps {
  /** The sidebar's pages for this staff member. */
  pages: readonly ModuleName[];
  /** The servers of the last directory read this session. */
  servers: readonly KnownServer[];
  /** Whether the staff member may search the players directory. */
  searchPlayers: boolean;
  actions: PaletteActions;
  /** The palette closed: on a choice (`landed` when it opened a page) or without one. */
  onClose: (landed: boolean) => void;
}

const LIST_ID = 'palette-options';
const optionId = (index: number) => `palette-option-${index}`;

function offered({ pages, servers, actions }: PaletteProps): Choice[] {
  const action = (label: string, run: () => void, lands = false): Choice => ({ id: `action:${label}`, kind: 'Action', label, lands, run });
  return [
    ...pages.map((name): Choice => ({ id: `page:${name}`, kind: 'Page', label: name, lands: true, run: () => actions.openPage(name) })),
    action('Refresh', actions.refresh),
    action('Sign out', actions.signOut),
    action('Open chat', actions.openChat, true),
    ...servers.map(({ id, name }): Choice => ({
      id: `server:${id}`,
      kind: 'Server',
      label: name || id,
      lands: true,
      run: () => actions.openServer(id),
    })),
  ];
}

/** The status line: what the list cannot say by itself. */
function statusOf(listed: boolean, search: PlayerSearch): string {
  if (search.failed) return 'Players could not be searched.';
  if (listed) return '';
  return search.searching ? 'Searching players…' : 'No matches';
}

/**
 * The command palette: a text field that finds pages, actions, game servers
 * and players as it is typed into, over the list of what it found. The arrow
 * keys move through the list (past either end round to the other), Enter
 * chooses, Escape closes with the focus back where it was.
 */
export function CommandPalette(props: PaletteProps) {
  const [text, setText] = useState('');
  const [activeId, setActiveId] = useState<string>();
  const search = usePlayerSearch(text, useToken(), props.searchPlayers);
  const found: Choice[] = search.players.map(({ id, name }) => ({
    id: `player:${id}`,
    kind: 'Player',
    label: name!,
    foundAs: 2,
    lands: true,
    run: () => props.actions.openPlayer(name!),
  }));
  // Before anything is typed: the pages and actions; the servers and players only as found.
  const choices = text.trim() === '' ? offered(props).filter(({ kind }) => kind !== 'Server') : findChoices([...offered(props), ...found], text);
  // The highlight follows its choice while the list changes; it starts on the first.
  const active = Math.max(0, choices.findIndex((choice) => choice.id === activeId));

  useLayoutEffect(() => {
    document.getElementById(optionId(active))?.scrollIntoView?.({ block: 'nearest' });
  }, [active, choices.length]);

  const choose = (choice: Choice | undefined) => {
    if (!choice) return;
    props.onClose(choice.lands);
    choice.run();
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
    if (step !== undefined && choices.length > 0) {
      event.preventDefault();
      setActiveId(choices[(active + step + choices.length) % choices.length].id);
    } else if (event.key === 'Enter') {
      event.preventDefault();
      choose(choices[active]);
    }
  };

  const listed = choices.length > 0;
  return (
    <Modal class="palette" labelledBy="palette-title" onClose={() => props.onClose(false)}>
      <h2 id="palette-title">Command palette</h2>
      <input
        type="text"
        class="palette-field"
        role="combobox"
        autofocus
        autocomplete="off"
        aria-label="Find a page, player, server or action"
        placeholder="Find a page, player, server or action…"
        aria-autocomplete="list"
        aria-expanded={listed}
        aria-controls={listed ? LIST_ID : undefined}
        aria-activedescendant={listed ? optionId(active) : undefined}
        value={text}
        onInput={(event) => {
          setText(event.currentTarget.value);
          setActiveId(undefined);
        }}
        onKeyDown={onKeyDown}
      />
      {listed && (
        <ul class="palette-options" id={LIST_ID} role="listbox" aria-label="Found">
          {choices.map((choice, index) => (
            <li
              key={choice.id}
              id={optionId(index)}
              role="option"
              class="palette-option"
              aria-selected={index === active}
              // The focus stays in the field.
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => choose(choice)}
            >
              <span>{choice.label}</span>
              <span class="palette-kind">{choice.kind}</span>
            </li>
          ))}
        </ul>
      )}
      <p class="palette-status" role="status">
        {statusOf(listed, search)}
      </p>
    </Modal>
  );
}
