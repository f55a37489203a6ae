import { act, render } from '@testing-library/preact';
import { X } from 'lucide-preact';
import { describe, expect, it, vi } from 'vitest';

/** Lets settled fetches reach the icons that wait for them. */
const settled = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
import { icons } from '../services';
import { lazyIcon } from './lazyIcon';

const drawn = (container: Element) => container.querySelector('svg')?.getAttribute('class');

describe('lazyIcon', () => {
  it('draws the services’ trash icon once its chunk is in, and at once from then on', async () => {
    const first = render(<icons.Trash size={14} />);
    expect(first.container.innerHTML).toBe('');
    await act(() => vi.dynamicImportSettled());
    expect(drawn(first.container)).toContain('lucide-trash');
    expect(first.container.querySelector('svg')?.getAttribute('width')).toBe('14');

    const second = render(<icons.Trash />);
    expect(drawn(second.container)).toContain('lucide-trash');
  });

  it('fetches once for the icons drawn together, and again after a failed fetch', async () => {
    const fetch = vi.fn().mockRejectedValueOnce(new Error('Failed to fetch')).mockResolvedValue(X);
    const Icon = lazyIcon(fetch);

    const failed = render(<Icon />);
    await settled();
    expect(failed.container.innerHTML).toBe('');

    const shown = [render(<Icon />), render(<Icon />)];
    await settled();
    expect(shown.map(({ container }) => drawn(container))).toEqual([expect.stringContaining('lucide-x'), expect.stringContaining('lucide-x')]);
    expect(fetch).toHaveBeenCalledTimes(2);
  });
});
