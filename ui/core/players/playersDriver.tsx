// Drives the players page in tests the way a staff member would.
import { act, fireEvent, render, screen, within } from '@testing-library/preact';
import { vi } from 'vitest';
import { SessionContext } from '../session/SessionContext';
import { Players } from './Players';

export function showPlayers({ query = '', token = 'staff-token' } = {}) {
  const page = (filter: string) => (
    <SessionContext.Provider value={{ token }}>
      <Players query={filter} />
    </SessionContext.Provider>
  );
  const view = render(page(query));
  const button = (name: string | RegExp) => screen.getByRole('button', { name });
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
    hasButton: (name: string | RegExp) => screen.queryByRole('button', { name }) !== null,
    dialog,
    typeReason: (text: string) => fireEvent.input(within(dialog()!).getByRole('textbox'), { target: { value: text } }),
    chooseDuration: (choice: string) =>
      fireEvent.change(within(dialog()!).getByRole('combobox'), { target: { value: choice } }),
    alerts: () => screen.queryAllByRole('alert').map((line) => line.textContent),
    rows: () => screen.queryAllByRole('row').slice(1).map((row) => row.querySelector('td')?.textContent),
    openTab: () => screen.getAllByRole('button', { pressed: true })[0]?.textContent,
    text: () => document.body.textContent ?? '',
    unmount: () => act(() => view.unmount()),
  };
}

async function wait(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

export type PlayersPage = ReturnType<typeof showPlayers>;
