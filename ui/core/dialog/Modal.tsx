import type { ComponentChildren } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { focusDropped, focusTarget, returnFocus } from '../focus/focus';
import './modal.css';

const FOCUSABLE = 'button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

interface Props {
  /** Id of the heading that names the dialog. */
  labelledBy: string;
  /** Classes of the dialog element. */
  class: string;
  /**
   * With a panel class, the dialog element is the backdrop that fills the
   * window and the content sits in a panel of that class; without one, the
   * dialog element is the panel over the browser's own backdrop.
   */
  panel?: string;
  /** While true, Escape does not close. */
  busy?: boolean;
  /** Every way of closing (Escape, the dialog's own buttons) ends here; the owner unmounts the dialog. */
  onClose: () => void;
  children: ComponentChildren;
}

const focusables = (root: HTMLElement): HTMLElement[] =>
  [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => !(element as HTMLButtonElement).disabled);

/**
 * The console's modal dialog, open while it is mounted: the page behind it
 * inert, the focus on its `autofocus` element or else its first control,
 * Tab and Shift+Tab kept inside, Escape closing it unless it is busy, and
 * the focus back on the opener once it goes (or, when the opener is gone or
 * disabled, on the heading above it). A control inside that disables itself
 * hands the focus to the dialog's heading rather than to the page.
 */
export function Modal({ labelledBy, class: classes, panel, busy = false, onClose, children }: Props) {
  const dialog = useRef<HTMLDialogElement>(null);
  const latest = useRef({ busy, onClose });
  latest.current = { busy, onClose };

  useLayoutEffect(() => {
    const element = dialog.current!;
    const opener = document.activeElement;
    element.showModal();
    (element.querySelector<HTMLElement>('[autofocus]') ?? focusables(element)[0])?.focus();
    return () => {
      if (element.open) element.close();
      returnFocus(opener);
    };
  }, []);

  useLayoutEffect(() => {
    const element = dialog.current!;
    const heading = document.getElementById(labelledBy);
    if (focusDropped(element) && heading) focusTarget(heading);
  });

  const requestClose = (event: Event) => {
    event.preventDefault();
    if (!latest.current.busy) latest.current.onClose();
  };

  const keepFocusInside = (event: KeyboardEvent) => {
    const inside = focusables(dialog.current!);
    const [first, last] = [inside[0], inside[inside.length - 1]];
    const leaving = event.shiftKey ? document.activeElement === first : document.activeElement === last;
    if (inside.length === 0 || leaving) {
      event.preventDefault();
      (event.shiftKey ? last : first)?.focus();
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Escape') requestClose(event);
    if (event.key === 'Tab') keepFocusInside(event);
  };

  return (
    <dialog
      ref={dialog}
      class={panel ? `${classes} modal-fill` : classes}
      aria-labelledby={labelledBy}
      onKeyDown={onKeyDown}
      onCancel={requestClose}
    >
      {panel ? <div class={panel}>{children}</div> : children}
    </dialog>
  );
}
