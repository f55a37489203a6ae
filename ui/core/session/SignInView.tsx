// The sign-in view. It carries its own fixed look and uses none of the
// core stylesheet's classes.
import type { CSSProperties } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';

const SYSTEM_FONT = "system-ui, -apple-system, BlinkMacSystemFont, 'Segoe UI', sans-serif";

const styles = {
  screen: {
    height: '100%',
    flexDirection: 'row',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    background: '#101722',
    color: '#e5edf8',
    fontFamily: SYSTEM_FONT,
  },
  form: {
    width: '340px',
    maxWidth: '90%',
    padding: '32px',
    background: '#182333',
    border: '1px solid #30435c',
    borderRadius: '16px',
    display: 'flex',
    flexDirection: 'column',
    gap: '16px',
    // The console's own type size, so that the subtitle keeps to one line.
    fontSize: '13px',
  },
  title: { margin: 0, letterSpacing: '4px' },
  subtitle: { margin: 0, color: '#9aaec8' },
  // The console's field look rather than the browser's grey.
  input: {
    display: 'block',
    width: '100%',
    padding: '10px',
    marginTop: '6px',
    color: '#dce3ed',
    background: '#12161c',
    border: '1px solid #394352',
    borderRadius: '5px',
  },
  alert: { margin: 0, color: '#ff9b9b' },
  submit: {
    padding: '12px',
    background: '#3869a9',
    color: 'white',
    border: 'none',
    borderRadius: '8px',
  },
} satisfies Record<string, CSSProperties>;

export interface SignInViewProps {
  login: string;
  password: string;
  message: string;
  busy: boolean;
  onLogin: (text: string) => void;
  onPassword: (text: string) => void;
  onSubmit: () => void;
}

/**
 * Opens on the login field. The submit button is disabled while a sign-in
 * runs; the focus it held moves to the password field, which also holds it,
 * emptied for the next try, once an attempt has failed.
 */
export function SignInView({ login, password, message, busy, onLogin, onPassword, onSubmit }: SignInViewProps) {
  const loginField = useRef<HTMLInputElement>(null);
  const passwordField = useRef<HTMLInputElement>(null);

  const wasBusy = useRef(busy);
  useLayoutEffect(() => loginField.current!.focus(), []);
  useLayoutEffect(() => {
    const field = passwordField.current!;
    if (wasBusy.current && !busy) field.focus();
    // A disabled button loses the focus to the page.
    else if (busy && document.activeElement !== loginField.current) field.focus();
    wasBusy.current = busy;
  }, [busy]);

  const submit = (event: Event) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <main style={styles.screen}>
      <form style={styles.form} onSubmit={submit}>
        <h1 style={styles.title}>TESSARON</h1>
        <p style={styles.subtitle}>Staff authentication · VELMORA Core</p>
        <label>
          Username or email
          <input
            ref={loginField}
            style={styles.input}
            type="text"
            required
            autocomplete="username"
            value={login}
            onInput={(event) => onLogin(event.currentTarget.value)}
          />
        </label>
        <label>
          Password
          <input
            ref={passwordField}
            style={styles.input}
            type="password"
            required
            autocomplete="current-password"
            value={password}
            onInput={(event) => onPassword(event.currentTarget.value)}
          />
        </label>
        {message && (
          <p role="alert" style={styles.alert}>
            {message}
          </p>
        )}
        <button type="submit" style={styles.submit} disabled={busy}>
          {busy ? 'Connecting…' : 'Sign in'}
        </button>
      </form>
    </main>
  );
}
