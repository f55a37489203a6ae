// The console panel of one instance: its output read live every 1.2 s,
// earlier output paged in front, the time stamps in the viewer's time zone,
// and for operators the command form.
import { useMemo, useRef, useState } from 'preact/hooks';
import { holdsCommandKey, icon, usePoll } from '../../../core/services';
import { messageOf } from '../serversApi';
import type { ConsoleInputs } from '../seams';
import { useLeaveSignal } from '../useLeaveSignal';
import { CommandForm } from './CommandForm';
import { LIVE_INTERVAL_MS, readConsole, type ConsoleCalls, type ReadFrom } from './consoleApi';
import { ConsoleOutput } from './ConsoleOutput';
import { findMatches, matchAt, stepMatch, type Searchable } from './find';
import { FindBar } from './FindBar';
import { fitsInFront, MAX_HELD_LINES, withEarlier, withLive, type Clock, type Held } from './heldOutput';
import { localise, timeOfDay } from './localTime';
import './Console.css';

const Terminal = icon('terminal', [
  ['path', { d: 'M12 19h8' }],
  ['path', { d: 'm4 17 6-6-6-6' }],
]);

const format = timeOfDay();
const clockNow = (): Clock => ({ now: Date.now(), offset: new Date().getTimezoneOffset(), format });
const timeZoneName = (): string => Intl.DateTimeFormat().resolvedOptions().timeZone ?? '';

export function ServerConsole({ token, serverKey, allowed, operator, fullConsole, request, preview }: ConsoleInputs) {
  const leaving = useLeaveSignal();
  const [held, setHeld] = useState<Held>();
  const [error, setError] = useState('');
  const [follow, setFollow] = useState(true);
  const [readingEarlier, setReadingEarlier] = useState(false);
  const cursor = useRef<ReadFrom | undefined>(undefined);
  // The window held when an earlier answer arrives, which may have moved on since the press.
  const latestHeld = useRef(held);
  latestHeld.current = held;
  // Set when earlier output was put in front: the output keeps the lines in view where they were.
  const [anchor, setAnchor] = useState<{ height: number }>();
  const calls: ConsoleCalls = { request, token, serverKey };

  usePoll(
    async (signal) => {
      try {
        const answer = await readConsole(calls, cursor.current, signal);
        if (signal.aborted) return;
        cursor.current = answer.stream === null ? undefined : { stream: answer.stream, after: answer.end };
        const clock = clockNow();
        setHeld((current) => withLive(current, answer, clock));
        setError('');
      } catch (failure) {
        if (!signal.aborted) setError(messageOf(failure, 'Console unavailable'));
      }
    },
    LIVE_INTERVAL_MS,
    [serverKey, allowed, token],
    { enabled: allowed },
  );

  const outputHeight = useRef<() => number>(() => 0);

  const loadEarlier = async () => {
    if (held?.stream == null) return;
    setReadingEarlier(true);
    try {
      const answer = await readConsole(calls, { stream: held.stream, before: held.start });
      if (leaving.aborted) return;
      if (fitsInFront(latestHeld.current, answer)) {
        setAnchor({ height: outputHeight.current() });
        setFollow(false);
        const clock = clockNow();
        setHeld((current) => withEarlier(current, answer, clock));
      }
    } catch (failure) {
      if (!leaving.aborted) setError(messageOf(failure, 'Earlier console output unavailable'));
    } finally {
      if (!leaving.aborted) setReadingEarlier(false);
    }
  };

  const hasStream = held !== undefined && held.stream !== null;
  const shownPreview = useMemo(() => localise(preview, Date.now(), format).text, [preview]);
  const previewChunks = useMemo(() => [{ shown: [shownPreview] }], [shownPreview]);
  const find = useFind(hasStream ? held.chunks : previewChunks);
  const live = held?.connected === true && error === '';
  const badge = live ? 'Live' : held !== undefined || error !== '' ? 'Disconnected' : 'Connecting';

  return (
    <section class="infra-panel infra-console" onKeyDown={find.onKeyDown}>
      <div class="infra-console-head">
        <h2>
          <Terminal size={16} aria-hidden="true" /> Server console
        </h2>
        {allowed && (
          <span class="infra-status" data-state={live ? 'online' : 'offline'}>
            <span class="infra-status-dot" aria-hidden="true" />
            {badge}
          </span>
        )}
      </div>
      {!allowed ? (
        <p class="infra-note">Log access requires the logs.read permission.</p>
      ) : (
        <>
          <div class="infra-console-bar">
            <button
              type="button"
              disabled={held === undefined || held.start <= held.oldest || readingEarlier}
              onClick={() => void loadEarlier()}
            >
              Load earlier output
            </button>
            <label>
              <input type="checkbox" checked={follow} onChange={(event) => setFollow(event.currentTarget.checked)} /> Follow output
            </label>
            <small title={timeZoneName()}>Local time</small>
          </div>
          {held !== undefined && held.oldest !== 0 && <small class="infra-console-note">Earlier output has reached the retention limit.</small>}
          {held !== undefined && held.dropped > 0 && (
            <small class="infra-console-note">{`Older lines were let go to keep the last ${MAX_HELD_LINES.toLocaleString()}.`}</small>
          )}
          {!hasStream && preview !== '' && <small class="infra-console-note">Showing the last report from Bridge.</small>}
          {find.open && (
            <FindBar
              query={find.query}
              regex={find.regex}
              count={find.count}
              current={find.current}
              onQuery={find.setQuery}
              onRegex={find.setRegex}
              onStep={find.step}
              onClose={find.close}
            />
          )}
          <ConsoleOutput
            mark={find.mark}
            chunks={hasStream ? held.chunks : undefined}
            preview={shownPreview}
            waiting={live ? 'Waiting for Minecraft output…' : 'Waiting for the Minecraft console connection…'}
            follow={follow}
            onFollowOff={() => setFollow(false)}
            anchor={anchor}
            onAnchored={() => setAnchor(undefined)}
            height={outputHeight}
          />
          {error !== '' && (
            <p class="infra-alert" role="alert">
              {error}
            </p>
          )}
          {operator && (
            <CommandForm calls={calls} live={live} canSend={held?.canSend === true} fullConsole={fullConsole} />
          )}
        </>
      )}
    </section>
  );
}

/**
 * The find bar's state: Ctrl+F (Cmd+F on macOS) inside the panel opens it,
 * closing it gives the focus back to where it was.
 */
function useFind(chunks: readonly Searchable[]) {
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [regex, setRegex] = useState(false);
  const [current, setCurrent] = useState(0);
  const returnTo = useRef<HTMLElement | null>(null);
  const found = useMemo(() => (open ? findMatches(chunks, query, regex) : undefined), [open, query, regex, chunks]);
  const count = found?.count ?? 0;
  const at = Math.min(current, Math.max(count - 1, 0));
  return {
    open,
    query,
    regex,
    /** The matches found, or undefined for a pattern that does not compile. */
    count: found?.count,
    current: at,
    mark: found !== undefined && count > 0 ? matchAt(found, at) : undefined,
    setQuery: (next: string) => {
      setQuery(next);
      setCurrent(0);
    },
    setRegex: (next: boolean) => {
      setRegex(next);
      setCurrent(0);
    },
    step: (direction: 1 | -1) => setCurrent(stepMatch(at, count, direction)),
    close: () => {
      setOpen(false);
      returnTo.current?.focus();
    },
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key.toLowerCase() !== 'f' || !holdsCommandKey(event)) return;
      event.preventDefault();
      if (!open) returnTo.current = document.activeElement as HTMLElement | null;
      setOpen(true);
    },
  };
}
