import { render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { GameServerStatus, InfrastructureMode } from '../../core/services';
import Infrastructure from './Infrastructure';

const online = { state: 'online', onlinePlayers: 7, maxPlayers: 20, minecraftVersion: '1.21.4' };

function show(mode: InfrastructureMode, server: GameServerStatus) {
  const { container, rerender } = render(<Infrastructure mode={mode} server={server} />);
  const panel = () => container.querySelector('.infra-panel');
  return {
    container,
    heading: () => panel()?.querySelector('h2')?.textContent ?? null,
    line: () => panel()?.querySelector('p')?.textContent ?? null,
    update: (next: GameServerStatus) => rerender(<Infrastructure mode={mode} server={next} />),
  };
}

const fetchSpy = vi.fn();

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal('fetch', fetchSpy);
});

afterEach(() => {
  // None of these panels asks the backend or keeps a timer.
  expect(fetchSpy).not.toHaveBeenCalled();
  expect(vi.getTimerCount()).toBe(0);
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('overview panel', () => {
  it.each<[string, GameServerStatus, string]>([
    ['online', online, 'Online · Minecraft 1.21.4 · 7/20 players'],
    ['online with no one playing', { ...online, onlinePlayers: 0 }, 'Online · Minecraft 1.21.4 · 0/20 players'],
    ['online with fields missing', { state: 'online' }, 'Online · Minecraft — · —/— players'],
    ['offline', { state: 'offline', onlinePlayers: 3 }, 'Server offline'],
    ['unavailable (made by the console)', { state: 'unavailable' }, 'Server status unavailable'],
    ['an odd state', { ...online, state: 'starting' }, 'Server status unavailable'],
    ['a state in other case', { ...online, state: 'Online' }, 'Server status unavailable'],
  ])('%s', (_case, server, line) => {
    const panel = show('overview', server);
    expect(panel.heading()).toBe('Game infrastructure');
    expect(panel.line()).toBe(line);
  });

  it('follows the status the frame hands it', () => {
    const panel = show('overview', { state: 'unavailable' });
    panel.update(online);
    expect(panel.line()).toBe('Online · Minecraft 1.21.4 · 7/20 players');
    panel.update({ state: 'offline' });
    expect(panel.line()).toBe('Server offline');
  });
});

describe('other modes', () => {
  it.each([online, { state: 'offline' }, { state: 'unavailable' }])('logs shows its pointer whatever the status (%o)', (server) => {
    const panel = show('logs', server);
    expect(panel.heading()).toBe('Game logs');
    expect(panel.line()).toBe('Open an instance in Servers to see its activity or console.');
  });
});
