// Draws one view inside a signed-in session, as the frame would.
import { render } from '@testing-library/preact';
import type { ComponentChild } from 'preact';
import { SessionContext, type Session } from '../core/session/SessionContext';

export interface SessionInputs {
  token?: string;
  /** The staff profile's permissions; without them no profile is given. */
  permissions?: string[];
  /** The profile's user name; "admin" unless given. */
  username?: string;
}

function session({ token = 'staff-token', permissions, username = 'admin' }: SessionInputs): Session {
  if (!permissions) return { token };
  return { token, profile: { username, roles: ['admin'], permissions, logout: () => undefined, busy: false } };
}

/** Renders `view` with the session's token and permissions; `rerender` swaps the view or the session. */
export function renderModule(view: ComponentChild, inputs: SessionInputs = {}) {
  const wrap = (next: ComponentChild, nextInputs: SessionInputs) => (
    <SessionContext.Provider value={session(nextInputs)}>{next}</SessionContext.Provider>
  );
  const drawn = render(wrap(view, inputs));
  return { ...drawn, rerender: (next: ComponentChild, nextInputs: SessionInputs = inputs) => drawn.rerender(wrap(next, nextInputs)) };
}
