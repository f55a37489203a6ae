// The find bar over the console output: plain text or a regular expression,
// the match count, Enter and Shift+Enter for the next and previous match,
// Escape to close.
import { useLayoutEffect, useRef } from 'preact/hooks';

interface Props {
  query: string;
  regex: boolean;
  /** The matches found, or undefined for a pattern that does not compile. */
  count: number | undefined;
  current: number;
  onQuery: (query: string) => void;
  onRegex: (regex: boolean) => void;
  onStep: (direction: 1 | -1) => void;
  onClose: () => void;
}

export function FindBar({ query, regex, count, current, onQuery, onRegex, onStep, onClose }: Props) {
  const field = useRef<HTMLInputElement>(null);
  useLayoutEffect(() => field.current?.focus(), []);
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      onClose();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      onStep(event.shiftKey ? -1 : 1);
    }
  };
  const counted = count === undefined ? 'Not a valid pattern' : count === 0 ? (query === '' ? '' : 'No matches') : `${current + 1} of ${count}`;
  return (
    <div class="infra-console-find" role="search" onKeyDown={onKeyDown}>
      <input
        ref={field}
        type="search"
        aria-label="Find in console output"
        placeholder="Find"
        value={query}
        onInput={(event) => onQuery(event.currentTarget.value)}
      />
      <label>
        <input type="checkbox" checked={regex} onChange={(event) => onRegex(event.currentTarget.checked)} /> Regular expression
      </label>
      <span class="infra-console-find-count" aria-live="polite">
        {counted}
      </span>
      <button type="button" disabled={!count} onClick={() => onStep(-1)}>
        Previous
      </button>
      <button type="button" disabled={!count} onClick={() => onStep(1)}>
        Next
      </button>
      <button type="button" onClick={onClose}>
        Close
      </button>
    </div>
  );
}
