// The commands sent to each instance in this session, for Up and Down in the
// command field. Kept in memory only, the last 50 an instance.
export const HISTORY_LENGTH = 50;

const sent = new Map<string, string[]>();

export function remember(serverKey: string, command: string): void {
  const list = [...(sent.get(serverKey) ?? []), command];
  sent.set(serverKey, list.slice(-HISTORY_LENGTH));
}

/** Forgets every instance's commands (for tests). */
export function forgetCommands(): void {
  sent.clear();
}

export interface HistoryPlace {
  /** The index in the history; none while at the text being typed. */
  at: number | undefined;
  /** The text being typed when the walk began. */
  draft: string;
}

/** One step back (-1) or on (1) from `place`: the place and text there, or none at either end. */
export function recall(serverKey: string, { at, draft }: HistoryPlace, direction: -1 | 1): { at: number | undefined; text: string } | undefined {
  const list = sent.get(serverKey) ?? [];
  const next = (at ?? list.length) + direction;
  if (next < 0 || next > list.length) return undefined;
  return next === list.length ? { at: undefined, text: draft } : { at: next, text: list[next] };
}
