// The creation form. Its fields start empty each time it is drawn; until the
// key field is typed in, the key follows the name.
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { useToken } from '../../core/services';
import { KEY_PATTERN, keyFromName, ROLE_LABELS } from './formats';
import { createServer, messageOf, type NewServer, type ServerKind } from './serversApi';
import { useLeaveSignal } from './useLeaveSignal';

interface Props {
  onCancel: () => void;
  /** After a successful creation, with the new instance's key. */
  onCreated: (key: string) => void;
}

interface Draft {
  name: string;
  key: string;
  keyEdited: boolean;
  kind: ServerKind;
  maxPlayers: string;
  memoryMb: NewServer['memoryMb'];
  acceptEula: boolean;
}

const EMPTY: Draft = { name: '', key: '', keyEdited: false, kind: 'lobby', maxPlayers: '4', memoryMb: 768, acceptEula: false };

const inputValue = (event: Event) => (event.currentTarget as HTMLInputElement | HTMLSelectElement).value;

export function CreateServerForm({ onCancel, onCreated }: Props) {
  const token = useToken();
  const leaving = useLeaveSignal();
  const [draft, setDraft] = useState(EMPTY);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  const nameField = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => nameField.current?.focus(), []);

  const change = (part: Partial<Draft>) => setDraft((before) => ({ ...before, ...part }));
  const changeName = (name: string) =>
    setDraft((before) => ({ ...before, name, key: before.keyEdited ? before.key : keyFromName(name) }));

  const submit = async (event: Event) => {
    event.preventDefault();
    if (sending || !(event.currentTarget as HTMLFormElement).checkValidity()) return;
    setSending(true);
    setError('');
    const server: NewServer = {
      name: draft.name,
      id: draft.key,
      kind: draft.kind,
      memoryMb: draft.memoryMb,
      maxPlayers: Number(draft.maxPlayers),
      acceptEula: true,
    };
    try {
      const key = await createServer(server, token, leaving);
      if (!leaving.aborted) onCreated(key);
    } catch (failure) {
      if (leaving.aborted) return;
      setError(messageOf(failure, 'Could not create server'));
      setSending(false);
    }
  };

  return (
    <form class="infra-panel infra-wizard" aria-labelledby="infra-wizard-title" onSubmit={submit}>
      <h2 id="infra-wizard-title">Create a Minecraft server</h2>
      <p>Fabric 26.3 · New world · Owner-managed allowlist</p>
      <div class="infra-form-grid">
        <label>
          {'Name '}
          <input
            ref={nameField}
            type="text"
            required
            maxLength={48}
            value={draft.name}
            onInput={(event) => changeName(inputValue(event))}
          />
        </label>
        <label>
          {'Server key '}
          <input
            type="text"
            required
            pattern={KEY_PATTERN}
            title="2–24 lowercase letters, digits or hyphens. Begin with a letter."
            value={draft.key}
            onInput={(event) => change({ key: inputValue(event), keyEdited: true })}
          />
        </label>
        <label>
          {'Role '}
          <select value={draft.kind} onChange={(event) => change({ kind: inputValue(event) as ServerKind })}>
            {ROLE_LABELS.map(([kind, label]) => (
              <option key={kind} value={kind}>
                {label}
              </option>
            ))}
          </select>
        </label>
        <label>
          {'Max players '}
          <input
            type="number"
            required
            min={1}
            max={20}
            step={1}
            value={draft.maxPlayers}
            onInput={(event) => change({ maxPlayers: inputValue(event) })}
          />
        </label>
        <label>
          {'Java heap '}
          <select
            value={String(draft.memoryMb)}
            onChange={(event) => change({ memoryMb: Number(inputValue(event)) as NewServer['memoryMb'] })}
          >
            <option value="768">768 MiB</option>
            <option value="1024">1024 MiB</option>
          </select>
        </label>
      </div>
      <label class="infra-eula">
        <input
          type="checkbox"
          required
          checked={draft.acceptEula}
          onChange={(event) => change({ acceptEula: (event.currentTarget as HTMLInputElement).checked })}
        />
        {' I accept the Minecraft EULA for this instance'}
      </label>
      <p>Create prepares the files. Start runs the server when capacity is available.</p>
      {error !== '' && (
        <p class="infra-alert" role="alert">
          {error}
        </p>
      )}
      <div class="infra-tools">
        <button type="submit" class="infra-create" disabled={sending || !draft.acceptEula}>
          {sending ? 'Creating…' : 'Create instance'}
        </button>
        <button type="button" class="secondary" disabled={sending} onClick={onCancel}>
          Cancel
        </button>
      </div>
    </form>
  );
}
