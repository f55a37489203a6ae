// The operator's command form: sends the text as typed, then follows the
// command every second until Minecraft confirms or refuses it. Up and Down
// walk the commands sent to this instance in this session, as in a shell.
import { useState } from 'preact/hooks';
import { icon, usePoll } from '../../../core/services';
import { messageOf } from '../serversApi';
import { commandStatus, sendCommand, TRACK_INTERVAL_MS, type ConsoleCalls } from './consoleApi';
import { recall, remember, type HistoryPlace } from './commandHistory';

const Send = icon('send', [
  ['path', { d: 'M14.536 21.686a.5.5 0 0 0 .937-.024l6.5-19a.496.496 0 0 0-.635-.635l-19 6.5a.5.5 0 0 0-.024.937l7.93 3.18a2 2 0 0 1 1.112 1.11z' }],
  ['path', { d: 'm21.854 2.147-10.94 10.939' }],
]);

const OUTCOMES: Record<string, string> = {
  sent: 'Minecraft executed the command.',
  failed: 'Minecraft rejected the command. See the console output.',
};

interface Props {
  calls: ConsoleCalls;
  live: boolean;
  canSend: boolean;
  fullConsole: boolean;
}

export function CommandForm({ calls, live, canSend, fullConsole }: Props) {
  const [command, setCommand] = useState('');
  const [sending, setSending] = useState(false);
  const [tracked, setTracked] = useState<string>();
  const [status, setStatus] = useState('');
  // Where Up and Down stand in the history: its length while at the draft.
  const [walk, setWalk] = useState<HistoryPlace>();
  const open = live && canSend;

  usePoll(
    async (signal) => {
      try {
        const state = await commandStatus(calls, tracked!, signal);
        if (signal.aborted || state === 'pending') return;
        setStatus(OUTCOMES[state] ?? 'Minecraft did not confirm the command.');
      } catch (failure) {
        if (signal.aborted) return;
        setStatus(messageOf(failure, 'Command status unavailable'));
      }
      setTracked(undefined);
    },
    TRACK_INTERVAL_MS,
    [tracked, calls.serverKey, calls.token],
    { enabled: tracked !== undefined },
  );

  const submit = async (event: Event) => {
    event.preventDefault();
    if (sending || tracked !== undefined || command.trim() === '' || !open) return;
    setSending(true);
    setStatus('');
    try {
      const id = await sendCommand(calls, command);
      remember(calls.serverKey, command);
      setWalk(undefined);
      setStatus('Waiting for Minecraft…');
      setTracked(id);
      setCommand('');
    } catch (failure) {
      setStatus(messageOf(failure, 'Command could not be sent'));
    } finally {
      setSending(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return;
    const step = recall(calls.serverKey, walk ?? { at: undefined, draft: command }, event.key === 'ArrowUp' ? -1 : 1);
    if (step === undefined) return;
    event.preventDefault();
    setWalk({ at: step.at, draft: walk?.draft ?? command });
    setCommand(step.text);
  };

  const hint = live && !canSend
    ? 'Live output is connected. Waiting for the Minecraft command bridge.'
    : fullConsole
      ? 'Enter a Minecraft command. Example: say Test'
      : 'Use say followed by the message to send to everyone on this server.';

  return (
    <form class="infra-command" onSubmit={(event) => void submit(event)}>
      <div class="infra-command-row">
        <input
          type="text"
          aria-label="Minecraft console command"
          placeholder="say test"
          autocomplete="off"
          maxLength={250}
          value={command}
          disabled={!open}
          onInput={(event) => {
            setCommand(event.currentTarget.value);
            setWalk(undefined);
          }}
          onKeyDown={onKeyDown}
        />
        <button type="submit" disabled={!open || command.trim() === '' || sending || tracked !== undefined}>
          <Send size={14} aria-hidden="true" /> Send
        </button>
      </div>
      <small>{hint}</small>
      {status !== '' && (
        <p class="infra-command-status" role="status">
          {status}
        </p>
      )}
    </form>
  );
}
