// The "Account & Security" panel at the top of Settings: the account's live
// sessions with their revocation, and its security history. Both lists are
// read together every 10 s; a failure of either call leaves both unavailable.
import { useEffect, useRef, useState } from 'preact/hooks';
import { failureText, usePoll, useToken } from '../../core/services';
import { loadSecurity, revokeSession, SECURITY_INTERVAL_MS, UNAVAILABLE, type SecurityState } from './securityApi';
import './Security.css';

export const REVOKE_OTHERS_QUESTION = 'Revoke other sessions in this application?';

const localDateTime = (value: string) => new Date(value).toLocaleString();

export default function Security(_: { staff: true }) {
  const token = useToken();
  const [state, setState] = useState<SecurityState>(UNAVAILABLE);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  // The reads are not aborted: an answer that comes after the panel has gone
  // is dropped, and among the others the last to arrive wins.
  const shown = useRef(true);

  const read = async () => {
    try {
      const next = await loadSecurity(token);
      if (!shown.current) return;
      setState(next);
      setError('');
    } catch (failure) {
      if (!shown.current) return;
      setState(UNAVAILABLE);
      setError(failureText(failure));
    }
  };
  useEffect(
    () => () => {
      shown.current = false;
    },
    [],
  );
  usePoll(read, SECURITY_INTERVAL_MS, [token], { skipWhileBusy: false });

  const revoke = async (id: string) => {
    setBusy(true);
    try {
      await revokeSession(token, id);
      await read();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };
  const revokeOthers = () => {
    if (window.confirm(REVOKE_OTHERS_QUESTION)) void revoke('others');
  };

  const { sessions, currentSession, events } = state;
  const others = sessions?.filter((session) => session.id !== currentSession) ?? [];
  return (
    <section class="security-module" aria-labelledby="security-heading">
      <h2 id="security-heading">Account &amp; Security</h2>
      <p class="security-note">Live account sessions · Core API</p>
      {error && (
        <p class="security-error" role="alert">
          {error}
        </p>
      )}
      <div class="security-grid">
        <div class="security-tile">
          <strong>Password</strong>
          <p class="security-note">Password change not available yet</p>
        </div>
        <div class="security-tile">
          <strong>2FA</strong>
          <p class="security-note">Not configured · implementation pending</p>
        </div>
      </div>
      <div class="security-heading">
        <h3>Devices &amp; sessions</h3>
        <button type="button" class="security-button" disabled={busy || others.length === 0} onClick={revokeOthers}>
          Revoke other sessions
        </button>
      </div>
      {sessions === null ? (
        <p class="security-note">Unavailable</p>
      ) : (
        <ul class="security-sessions">
          {sessions.map((session) => {
            const current = session.id === currentSession;
            return (
              <li class="security-tile security-session" key={session.id}>
                <div>
                  <strong>{session.device_name}</strong>
                  <p class="security-note">
                    {localDateTime(session.created_at)} · {current ? 'Current' : 'Active'}
                  </p>
                </div>
                {!current && (
                  <button
                    type="button"
                    class="security-button"
                    disabled={busy}
                    onClick={() => void revoke(session.id)}
                  >
                    Revoke
                  </button>
                )}
              </li>
            );
          })}
        </ul>
      )}
      <h3>Account security history</h3>
      {events === null ? (
        <p class="security-note">Unavailable</p>
      ) : events.length === 0 ? (
        <p class="security-note">No events</p>
      ) : (
        <ul class="security-events">
          {events.map((event) => (
            <li class="security-note" key={event.id}>
              {localDateTime(event.created_at)} · {event.action}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
