import { useEffect, useState } from 'preact/hooks';

/** A signal aborted when the view goes: a request sent with it ends, and its outcome is not applied. */
export function useLeaveSignal(): AbortSignal {
  const [lifetime] = useState(() => new AbortController());
  useEffect(() => () => lifetime.abort(), [lifetime]);
  return lifetime.signal;
}
