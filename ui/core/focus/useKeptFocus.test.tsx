import { fireEvent, render, screen } from '@testing-library/preact';
import { useRef, useState } from 'preact/hooks';
import { describe, expect, it } from 'vitest';
import { useKeptFocus } from './useKeptFocus';

function Probe() {
  const root = useRef<HTMLDivElement>(null);
  const [busy, setBusy] = useState(false);
  const [open, setOpen] = useState(true);
  useKeptFocus(root, () => root.current?.querySelector('h2'), [busy, open]);
  return (
    <>
      <button type="button">Outside</button>
      <div ref={root}>
        <h2>Form</h2>
        <button type="button" disabled={busy} onClick={() => setBusy(true)}>
          Run
        </button>
        {open && (
          <button type="button" onClick={() => setOpen(false)}>
            Close box
          </button>
        )}
        <button type="button" onClick={() => setBusy((was) => !was)}>
          Toggle
        </button>
      </div>
    </>
  );
}

describe('the kept focus', () => {
  it.each([
    ['a control that got disabled', 'Run'],
    ['a control that went away', 'Close box'],
  ])('moves from %s to the place', (_, name) => {
    render(<Probe />);
    const button = screen.getByRole('button', { name });
    button.focus();
    fireEvent.click(button);
    expect(document.activeElement).toBe(screen.getByRole('heading', { name: 'Form' }));
  });

  it('leaves a focus that is still usable, or outside the view, where it is', () => {
    render(<Probe />);
    const toggle = screen.getByRole('button', { name: 'Toggle' });
    toggle.focus();
    fireEvent.click(toggle);
    expect(document.activeElement).toBe(toggle);
    const outside = screen.getByRole('button', { name: 'Outside' });
    outside.focus();
    fireEvent.click(toggle);
    expect(document.activeElement).toBe(outside);
  });
});
