import { fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { describe, expect, it } from 'vitest';
import { TabList, tabPanel } from './Tabs';

const NAMES = ['One', 'Two', 'Three'] as const;

function Tabbed() {
  const [open, setOpen] = useState<(typeof NAMES)[number]>('One');
  return (
    <>
      <TabList label="Parts" idPrefix="part" names={NAMES} open={open} onOpen={setOpen} class="row" />
      <div {...tabPanel('part', open)}>{open} content</div>
    </>
  );
}

const tabs = () => screen.getAllByRole('tab');
const selected = () => screen.getByRole('tab', { selected: true }).textContent;

describe('tabs', () => {
  it('are a named tab list whose open tab is selected, the only Tab stop, and names the panel', () => {
    render(<Tabbed />);
    expect(screen.getByRole('tablist', { name: 'Parts' })).toBeDefined();
    expect(tabs().map((tab) => [tab.textContent, tab.getAttribute('aria-selected'), tab.tabIndex])).toEqual([
      ['One', 'true', 0],
      ['Two', 'false', -1],
      ['Three', 'false', -1],
    ]);
    expect(screen.getByRole('tabpanel', { name: 'One' }).textContent).toBe('One content');
    expect(tabs()[0].getAttribute('aria-controls')).toBe(screen.getByRole('tabpanel').id);
  });

  it('move with the arrow keys, Home and End, wrapping at the ends, and open the tab moved to', () => {
    render(<Tabbed />);
    tabs()[0].focus();
    for (const [key, name] of [
      ['ArrowRight', 'Two'],
      ['ArrowRight', 'Three'],
      ['ArrowRight', 'One'],
      ['ArrowLeft', 'Three'],
      ['Home', 'One'],
      ['End', 'Three'],
      ['ArrowDown', 'Three'],
    ]) {
      fireEvent.keyDown(document.activeElement!, { key });
      expect([key, document.activeElement?.textContent, selected()]).toEqual([key, name, name]);
    }
    expect(screen.getByRole('tabpanel', { name: 'Three' }).textContent).toBe('Three content');
  });

  it('open on a click, moving the Tab stop with them', () => {
    render(<Tabbed />);
    fireEvent.click(tabs()[1]);
    expect(selected()).toBe('Two');
    expect(tabs().map((tab) => tab.tabIndex)).toEqual([-1, 0, -1]);
  });
});
