// What the command palette offers and how a typed text finds it.

export type ChoiceKind = 'Page' | 'Action' | 'Server' | 'Player';

export interface Choice {
  /** Unique among the choices, stable while the choice is offered. */
  id: string;
  kind: ChoiceKind;
  label: string;
  /** How well the backend matched it, for choices the backend found. */
  foundAs?: Rank;
  /** Whether choosing it opens a page, whose heading then takes the focus. */
  lands: boolean;
  run: () => void;
}

/** 0: the label starts with the text, 1: one of its words does, 2: it holds it. */
export type Rank = 0 | 1 | 2;

/** How well `label` matches the typed `text`, case aside; undefined when it does not. An empty text matches all. */
export function matchRank(label: string, text: string): Rank | undefined {
  const wanted = text.trim().toLowerCase();
  const name = label.toLowerCase();
  if (name.startsWith(wanted)) return 0;
  if (name.split(/[^\p{L}\p{N}]+/u).some((word) => word.startsWith(wanted))) return 1;
  return name.includes(wanted) ? 2 : undefined;
}

/**
 * The choices that match `text`, best match first and otherwise in the order
 * given. A choice the backend found stays even when its label does not hold
 * the text (the backend may match other fields).
 */
export function findChoices(choices: readonly Choice[], text: string): Choice[] {
  return choices
    .map((choice, order) => ({ choice, order, rank: matchRank(choice.label, text) ?? choice.foundAs }))
    .filter((entry) => entry.rank !== undefined)
    .sort((a, b) => a.rank! - b.rank! || a.order - b.order)
    .map((entry) => entry.choice);
}
