// Property test: the infrastructure view draws any Game-server status the
// backend could send without throwing and without markup.
import { render } from '@testing-library/preact';
import fc from 'fast-check';
import { it, vi } from 'vitest';
import type { GameServerStatus } from '../../core/services';
import { fakeBackend } from '../../test/fakeBackend';
import {
  asSent,
  checkShapes,
  expectNoInjectedMarkup,
  plausible,
  PROPERTY_TIME_LIMIT_MS,
  shaped,
} from '../../test/hostileJson';
import Infrastructure from './Infrastructure';

const { text, number } = plausible;
const status = shaped({ state: fc.constantFrom('online', 'offline'), onlinePlayers: number, maxPlayers: number, minecraftVersion: text })
  .map(asSent)
  .filter((sent): sent is GameServerStatus => typeof sent === 'object' && sent !== null && !Array.isArray(sent));

it('any Game-server status draws in the overview and on the Logs page, without markup', async () => {
  // The servers mode reads the directory; this test is about the status alone.
  fakeBackend();
  const view = render(<Infrastructure mode="overview" server={{ state: 'unavailable' }} />);
  await checkShapes('infrastructure', fc.tuple(status, fc.constantFrom('overview', 'logs', 'servers') as fc.Arbitrary<'overview'>), ([server, mode]) => {
    view.rerender(<Infrastructure mode={mode} server={server} />);
    expectNoInjectedMarkup();
  });
  view.unmount();
  vi.unstubAllGlobals();
}, PROPERTY_TIME_LIMIT_MS);
