// The Staff view: the staff accounts, the roles and the audit trail, one tab
// each, read-only. The current tab is read every 10 s; any failure leaves all
// three lists unavailable.
import { useState } from 'preact/hooks';
import { failureText, usePoll, useStaff, useToken } from '../../core/services';
import { loadTab, STAFF_INTERVAL_MS, TABS, UNAVAILABLE, type StaffLists, type StaffTab } from './staffApi';
import './Staff.css';

const Unavailable = () => <p class="staff-small">Unavailable</p>;

export default function Staff() {
  const token = useToken();
  const profile = useStaff();
  const [tab, setTab] = useState<StaffTab>('Accounts');
  const [lists, setLists] = useState<StaffLists>(UNAVAILABLE);
  const [error, setError] = useState('');

  usePoll(
    async (signal) => {
      try {
        const list = await loadTab(tab, profile?.permissions, token, signal);
        if (signal.aborted) return;
        setLists((before) => ({ ...before, [tab]: list }));
        setError('');
      } catch (failure) {
        if (signal.aborted) return;
        setLists(UNAVAILABLE);
        setError(failureText(failure));
      }
    },
    STAFF_INTERVAL_MS,
    [tab, token, profile],
    { skipWhileBusy: false },
  );

  const open = (next: StaffTab) => {
    setError('');
    setTab(next);
  };

  return (
    <section class="staff-root">
      <header>
        <h2>Staff management</h2>
        <p class="staff-small">Live identities · Read-only until role editor is connected</p>
      </header>
      <div class="staff-tabs">
        {TABS.map(({ tab: name }) => (
          <button
            type="button"
            key={name}
            class={`staff-tab${name === tab ? ' active' : ''}`}
            aria-pressed={name === tab}
            onClick={() => open(name)}
          >
            {name}
          </button>
        ))}
      </div>
      {error && (
        <p class="staff-error" role="alert">
          {error}
        </p>
      )}
      <div class="staff-panel">
        {tab === 'Accounts' && <AccountsTable accounts={lists.Accounts} />}
        {tab === 'Roles' && <RolesList roles={lists.Roles} />}
        {tab === 'Audit' && <AuditList events={lists.Audit} />}
      </div>
    </section>
  );
}

function AccountsTable({ accounts }: { accounts: StaffLists['Accounts'] }) {
  return (
    <>
      <table class="staff-table">
        <thead>
          <tr>
            <th scope="col">Staff account</th>
            <th scope="col">Email</th>
            <th scope="col">Roles</th>
            <th scope="col">Status</th>
          </tr>
        </thead>
        <tbody>
          {accounts?.map((account) => (
            <tr key={account.id}>
              <td>{account.username}</td>
              <td>{account.email}</td>
              <td>{account.roles.join(', ').toUpperCase()}</td>
              <td>{account.status}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {accounts === null && <Unavailable />}
      {accounts?.length === 0 && <p class="staff-small">No staff accounts</p>}
    </>
  );
}

function RolesList({ roles }: { roles: StaffLists['Roles'] }) {
  if (roles === null) return <Unavailable />;
  return (
    <>
      {roles.map((role) => (
        <div class="staff-line" key={role.id}>
          <strong>{role.name.toUpperCase()}</strong>
          <span class="staff-small">
            Level {role.level} · {role.permissions.join(', ')}
          </span>
        </div>
      ))}
    </>
  );
}

function AuditList({ events }: { events: StaffLists['Audit'] }) {
  if (events === null) return <Unavailable />;
  if (events.length === 0) return <p class="staff-small">No events</p>;
  return (
    <>
      {events.map((event) => (
        <p key={event.id}>
          {new Date(event.created_at).toLocaleString()} · {event.actor ?? 'Deleted / unknown account'} · {event.action}
        </p>
      ))}
    </>
  );
}
