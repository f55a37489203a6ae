// Where the focus goes when the element that held it, or opened a view,
// can no longer take it.

const HEADINGS = 'h1, h2, h3';

/** Whether `element` is in the page and can be focused now. */
export function canTakeFocus(element: Element | null | undefined): element is HTMLElement {
  return (
    element instanceof HTMLElement &&
    element.isConnected &&
    !(element as HTMLButtonElement).disabled &&
    element.closest('[inert]') === null
  );
}

/** Focuses a heading (or any element outside the Tab order) without making it a Tab stop. */
export function focusTarget(element: HTMLElement): void {
  if (!element.hasAttribute('tabindex') && !canBeTabbed(element)) element.setAttribute('tabindex', '-1');
  element.focus({ preventScroll: true });
}

const canBeTabbed = (element: HTMLElement) => element.matches('button, input, select, textarea, a[href]');

/** The last heading before `element` in the document, or null. */
function headingBefore(element: Element): HTMLElement | null {
  const before = [...document.querySelectorAll<HTMLElement>(HEADINGS)].filter(
    (heading) => heading.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING,
  );
  return before.at(-1) ?? null;
}

/**
 * Gives the focus back to `opener`; when it is gone or disabled, to the
 * heading above where it stood, or else to the page's own heading.
 */
export function returnFocus(opener: Element | null): void {
  if (canTakeFocus(opener)) {
    opener.focus();
    return;
  }
  const place = (opener?.isConnected ? headingBefore(opener) : null) ?? document.querySelector<HTMLElement>('main h1');
  if (place) focusTarget(place);
}

/** True when the focus has fallen out of `root` (to the body) or sits on a control that got disabled. */
export function focusDropped(root: Element): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || !root.contains(active) || !canTakeFocus(active);
}
