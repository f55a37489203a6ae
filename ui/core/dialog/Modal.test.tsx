import { fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { describe, expect, it, vi } from 'vitest';
import { Modal } from './Modal';

function Opener({ busy = false, autofocus = false, panel }: { busy?: boolean; autofocus?: boolean; panel?: string }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      {open && (
        <Modal class="box" panel={panel} labelledBy="title" busy={busy} onClose={() => setOpen(false)}>
          <h2 id="title">Title</h2>
          <button type="button">First</button>
          <textarea aria-label="Reason" autofocus={autofocus} />
          <button type="button" disabled>
            Disabled
          </button>
          <button type="button" onClick={() => setOpen(false)}>
            Last
          </button>
        </Modal>
      )}
    </>
  );
}

function open(props: Parameters<typeof Opener>[0] = {}) {
  render(<Opener {...props} />);
  const opener = screen.getByRole('button', { name: 'Open' });
  opener.focus();
  fireEvent.click(opener);
  return opener;
}

const dialog = () => screen.queryByRole('dialog');
const focused = () => (document.activeElement as HTMLElement | null)?.textContent || document.activeElement?.getAttribute('aria-label');
const press = (key: string, shiftKey = false) => fireEvent.keyDown(document.activeElement!, { key, shiftKey });

describe('modal', () => {
  it('is a dialog named by its heading, open while shown', () => {
    open();
    expect(dialog()?.getAttribute('aria-labelledby')).toBe('title');
    expect((dialog() as HTMLDialogElement).open).toBe(true);
    expect(screen.getByRole('dialog', { name: 'Title' })).toBe(dialog());
  });

  it('opens as a modal, which makes the page behind it inert and hidden from assistive technology', () => {
    const showModal = vi.spyOn(HTMLDialogElement.prototype, 'showModal');
    const show = vi.spyOn(HTMLDialogElement.prototype, 'show');
    open();
    expect([showModal.mock.calls.length, show.mock.calls.length]).toEqual([1, 0]);
    showModal.mockRestore();
    show.mockRestore();
  });

  it.each([
    [false, 'First'],
    [true, 'Reason'],
  ])('with autofocus %s first focuses %s', (autofocus, name) => {
    open({ autofocus });
    expect(focused()).toBe(name);
  });

  it('keeps Tab and Shift+Tab inside, past disabled controls', () => {
    open();
    screen.getByRole('button', { name: 'Last' }).focus();
    press('Tab');
    expect(focused()).toBe('First');
    press('Tab', true);
    expect(focused()).toBe('Last');
  });

  it.each([
    [false, false],
    [true, true],
  ])('busy %s: Escape leaves it open: %s', (busy, staysOpen) => {
    open({ busy });
    press('Escape');
    expect(dialog() !== null).toBe(staysOpen);
  });

  it('returns the focus to the opener when it goes', () => {
    const opener = open();
    fireEvent.click(screen.getByRole('button', { name: 'Last' }));
    expect(dialog()).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('with a panel, fills the window as its backdrop and holds the content in the panel', () => {
    open({ panel: 'panel' });
    expect(dialog()?.className).toBe('box modal-fill');
    expect(dialog()?.firstElementChild?.className).toBe('panel');
    expect(screen.getByText('Title').closest('.panel')).not.toBeNull();
  });

  it('closes on the dialog\'s own cancel request unless busy', () => {
    const onClose = vi.fn();
    const { rerender } = render(
      <Modal class="box" labelledBy="t" onClose={onClose}>
        <h2 id="t">T</h2>
      </Modal>,
    );
    fireEvent(dialog()!, new Event('cancel', { cancelable: true }));
    rerender(
      <Modal class="box" labelledBy="t" busy onClose={onClose}>
        <h2 id="t">T</h2>
      </Modal>,
    );
    fireEvent(dialog()!, new Event('cancel', { cancelable: true }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
