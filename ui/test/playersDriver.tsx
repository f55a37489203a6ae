// Drives the players page in tests the way a staff member would.
import { act, fireEvent, screen, within } from '@testing-library/preact';
import { PlayerToOpenContext } from '../core/frame/openPlayer';
import { Players } from '../core/players/Players';
import { renderModule } from './renderModule';
import { elapse as wait } from './time';

/** `toOpen`: the player whose account another view asked to open. */
export function showPlayers({ query = '', token = 'staff-token', toOpen = '' } = {}) {
  const page = (filter: string) => (
    <PlayerToOpenContext.Provider value={toOpen}>
      <Players query={filter} />
    </PlayerToOpenContext.Provider>
  );
  const view = renderModule(page(query), { token });
  // The account's and the career panel's tabs are pressed like buttons.
  const button = (name: string | RegExp) => screen.queryByRole('button', { name }) ?? screen.getByRole('tab', { name });
  const dialog = () => screen.queryByRole('dialog');

  return {
    /** Lets answers that are due arrive. */
    settle: () => wait(0),
    wait,
    setTopBarFilter: (filter: string) => view.rerender(page(filter)),
    typeSearch: (text: string) => fireEvent.input(screen.getByRole('searchbox'), { target: { value: text } }),
    openAccount: (name: string) => fireEvent.click(button(name)),
    press: (name: string | RegExp) => fireEvent.click(button(name)),
    button,
    hasButton: (name: string | RegExp) => screen.queryByRole('button', { name }) !== null || screen.queryByRole('tab', { name }) !== null,
    dialog,
    typeReason: (text: string) => fireEvent.input(within(dialog()!).getByRole('textbox'), { target: { value: text } }),
    chooseDuration: (choice: string) =>
      fireEvent.change(within(dialog()!).getByRole('combobox'), { target: { value: choice } }),
    alerts: () => screen.queryAllByRole('alert').map((line) => line.textContent),
    rows: () => screen.queryAllByRole('row').slice(1).map((row) => row.querySelector('td')?.textContent),
    openTab: () => screen.getAllByRole('tab', { selected: true })[0]?.textContent,
    text: () => document.body.textContent ?? '',
    unmount: () => act(() => view.unmount()),
  };
}

export type PlayersPage = ReturnType<typeof showPlayers>;
