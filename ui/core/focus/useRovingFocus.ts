import { useState } from 'preact/hooks';

/** The keys that move between the items of a roving group, by orientation. */
const STEPS = {
  horizontal: { ArrowLeft: -1, ArrowRight: 1 },
  vertical: { ArrowUp: -1, ArrowDown: 1 },
} as const;

export type Orientation = keyof typeof STEPS;

interface Options<Key> {
  /** The item that holds the stop while it is present (the open tab, say). */
  preferred?: Key;
  /** Past the last item the arrows go on to the first, and back. */
  wrap?: boolean;
}

/**
 * One Tab stop for a group of items (tabs, table rows): only the current
 * item takes Tab, the arrow keys, Home and End move the focus between them.
 * `keys` are the items in order; the stop is on `preferred` when that is
 * present, else on the one last moved to, else on the first.
 */
export function useRovingFocus<Key>(keys: readonly Key[], orientation: Orientation, { preferred, wrap = false }: Options<Key> = {}) {
  const [moved, setMoved] = useState<Key | undefined>(undefined);
  const current = [preferred, moved].find((key) => key !== undefined && keys.includes(key)) ?? keys[0];

  /** The target of a key press from the item `from`, or undefined for any other key. */
  const target = (from: Key, key: string): Key | undefined => {
    const at = keys.indexOf(from);
    if (key === 'Home') return keys[0];
    if (key === 'End') return keys[keys.length - 1];
    const step = (STEPS[orientation] as Record<string, number>)[key];
    if (step === undefined || at < 0) return undefined;
    const next = at + step;
    return wrap ? keys[(next + keys.length) % keys.length] : keys[Math.min(Math.max(next, 0), keys.length - 1)];
  };

  return {
    /** The props of one item: its tabindex and key handling; `onMove` runs on the item moved to. */
    itemProps(key: Key, onMove?: (key: Key) => void) {
      return {
        tabIndex: key === current ? 0 : -1,
        // A click or a script that focuses an item moves the stop there too.
        onFocus: () => setMoved(key),
        onKeyDown(event: KeyboardEvent) {
          const next = target(key, event.key);
          if (next === undefined) return;
          event.preventDefault();
          onMove?.(next);
          const group = (event.currentTarget as HTMLElement).closest('[data-roving]');
          group?.querySelectorAll<HTMLElement>('[data-roving-item]')[keys.indexOf(next)]?.focus();
        },
        'data-roving-item': true,
      };
    },
    /** Marks the element that holds the group's items. */
    groupProps: { 'data-roving': true },
  };
}
