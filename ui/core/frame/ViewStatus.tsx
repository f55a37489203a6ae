// What stands in a view's place while it has nothing to show yet, or after
// it failed.
import { failureText } from '../request';

/** The status line "Loading…": styled (`line`) or bare (`plain`). */
export function ViewLoading({ look = 'line' }: { look?: 'line' | 'plain' }) {
  return (
    <p role="status" class={look === 'line' ? 'module-loading' : undefined}>
      Loading…
    </p>
  );
}

/** A view's failure in its place: its text form as an alert line. */
export function ViewFailure({ failure }: { failure: unknown }) {
  return (
    <p role="alert" class="module-failure">
      {failureText(failure)}
    </p>
  );
}
