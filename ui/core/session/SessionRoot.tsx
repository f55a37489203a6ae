import { useCallback, useMemo, useRef, useState } from 'preact/hooks';
import { ErrorBoundary } from '../frame/ErrorBoundary';
import { Frame } from '../frame/Frame';
import { usePoll } from '../hooks/usePoll';
import { SessionContext, type Session, type StaffProfile } from './SessionContext';
import { checkAccess, revoke, signIn } from './sessionCalls';
import { SignInView } from './SignInView';

export const KEEPALIVE_INTERVAL_MS = 30_000;
export const SESSION_UNAVAILABLE = 'Session unavailable. Sign in again.';
export const LOCAL_LOGOUT_ONLY = 'Local logout only: server revocation failed.';
export const CONNECTION_FAILED = 'Connection failed';

interface Published {
  token: string;
  profile?: StaffProfile;
}

const SIGNED_OUT: Published = { token: '' };

function messageOf(failure: unknown): string {
  const message = (failure as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message !== '' ? message : CONNECTION_FAILED;
}

/**
 * The session layer: the sign-in view while signed out, the console frame
 * once signed in. The token and the profile are published together, live in
 * memory only, and a keepalive bound to the token checks them every 30 s.
 */
export function SessionRoot() {
  const [published, setPublished] = useState<Published>(SIGNED_OUT);
  const [login, setLogin] = useState('');
  const [password, setPassword] = useState('');
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);
  // The token as it is now, for answers that arrive after it has changed.
  const currentToken = useRef('');

  const publish = (next: Published) => {
    currentToken.current = next.token;
    setPublished(next);
  };

  const submit = async () => {
    if (busy || login === '' || password === '') return;
    setBusy(true);
    setMessage('');
    try {
      publish(await signIn(login, password));
    } catch (failure) {
      setMessage(messageOf(failure));
    } finally {
      setPassword('');
      setBusy(false);
    }
  };

  const logout = useCallback(async () => {
    const token = currentToken.current;
    if (token === '') return;
    setBusy(true);
    try {
      await revoke(token);
      setMessage('');
    } catch {
      setMessage(LOCAL_LOGOUT_ONLY);
    } finally {
      publish(SIGNED_OUT);
      setBusy(false);
    }
  }, []);

  usePoll(
    async (signal) => {
      const token = currentToken.current;
      try {
        await checkAccess(token, signal);
      } catch {
        if (signal.aborted || currentToken.current !== token) return;
        publish(SIGNED_OUT);
        setMessage(SESSION_UNAVAILABLE);
      }
    },
    KEEPALIVE_INTERVAL_MS,
    [published.token],
    // Paused while a sign-out runs: the frame stays until the revocation ends.
    { enabled: published.token !== '' && !busy, immediate: false },
  );

  const session = useMemo<Session>(
    () => ({
      token: published.token,
      profile: published.profile && { ...published.profile, logout, busy },
    }),
    [published, logout, busy],
  );

  return (
    <SessionContext.Provider value={session}>
      {session.profile ? (
        // One frame a session, never drawn over by what a failed view left behind.
        <ErrorBoundary key={session.token}>
          <Frame />
        </ErrorBoundary>
      ) : (
        <SignInView
          login={login}
          password={password}
          message={message}
          busy={busy}
          onLogin={setLogin}
          onPassword={setPassword}
          onSubmit={submit}
        />
      )}
    </SessionContext.Provider>
  );
}
