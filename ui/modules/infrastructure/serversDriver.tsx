// The server screens in tests: a backend that holds a list of instances, and
// the Servers page driven the way a staff member would.
import { act, fireEvent, screen } from '@testing-library/preact';
import { fakeBackend, ok, type Call } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse } from '../../test/time';
import Infrastructure from './Infrastructure';
import type { ServerRecord } from './serversApi';

export const DIRECTORY = '/staff/game/servers';

export const server = (id: string, fields: Partial<ServerRecord> = {}): ServerRecord => ({
  id,
  name: `Server ${id}`,
  kind: 'lobby',
  host: '10.0.0.2',
  port: 25565,
  state: 'online',
  statusSource: 'bridge',
  lifecycle: 'running',
  provisioned: true,
  pendingAction: null,
  failure: null,
  onlinePlayers: 2,
  maxPlayers: 20,
  players: [],
  events: [],
  logs: [],
  minecraftVersion: '1.21.4',
  lastHeartbeat: '2026-03-01T10:00:00Z',
  canManage: true,
  canAccessFiles: false,
  canReadLogs: true,
  fullConsole: false,
  ...fields,
});

const INSTANCE = /^\/staff\/game\/servers\/([^/?]+)$/;

/** Answers the list, each instance by its key, creation with the sent key and every action. */
export function serversBackend(servers: ServerRecord[], canManage = true) {
  const state = { servers, canManage };
  const backend = fakeBackend((call: Call) => {
    if (call.method === 'GET' && call.path === DIRECTORY) return ok({ servers: state.servers, canManage: state.canManage });
    const key = INSTANCE.exec(call.path)?.[1];
    const found = state.servers.find((candidate) => candidate.id === decodeURIComponent(key ?? ''));
    if (call.method === 'GET' && found) return ok(found);
    if (call.method === 'POST' && call.path === DIRECTORY) return ok({ id: (call.body as { id: string }).id });
    if (call.method === 'POST' && call.path.endsWith('/actions')) return ok({ accepted: true });
    return { status: 404, body: { error: 'No such server' } };
  });
  /** The GETs of exactly this path. */
  const reads = (path: string) => backend.calls().filter((call) => call.method === 'GET' && call.path === path);
  return { ...backend, state, reads };
}

export function showServers({ permissions = ['servers.read', 'servers.manage'] } = {}) {
  const view = renderModule(<Infrastructure mode="servers" server={{ state: 'unavailable' }} />, { permissions });
  const button = (name: string | RegExp) => screen.getByRole('button', { name });
  const field = (label: string) => screen.getByLabelText(label, { exact: false }) as HTMLInputElement | HTMLSelectElement;
  const textsOf = (selector: string) => [...view.container.querySelectorAll(selector)].map((element) => element.textContent);

  return {
    container: view.container,
    settle: () => elapse(0),
    press: (name: string | RegExp) => fireEvent.click(button(name)),
    button,
    hasButton: (name: string | RegExp) => screen.queryByRole('button', { name }) !== null,
    /** Each card as name, subtitle, badge with its state, and footer. */
    cards: () =>
      [...view.container.querySelectorAll('.infra-node')].map((card) => ({
        name: card.querySelector('.infra-card-name')?.textContent,
        label: card.querySelector('.infra-card-label')?.textContent,
        badge: `${card.querySelector('.infra-status')?.textContent} (${card.querySelector('.infra-status')?.getAttribute('data-state')})`,
        footer: [...card.querySelectorAll('.infra-card-footer > span')].map((part) => part.textContent),
      })),
    openCard: (name: string) => fireEvent.click(screen.getByRole('button', { name: new RegExp(name) })),
    field,
    type: (label: string, value: string) => fireEvent.input(field(label), { target: { value } }),
    choose: (label: string, value: string) => fireEvent.change(field(label), { target: { value } }),
    tickEula: () => fireEvent.click(screen.getByRole('checkbox')),
    submit: () => fireEvent.submit(view.container.querySelector('form')!),
    alerts: () => screen.queryAllByRole('alert').map((line) => line.textContent),
    statuses: () => screen.queryAllByRole('status').map((line) => line.textContent),
    tile: (label: string) =>
      [...view.container.querySelectorAll('.infra-metric')]
        .map((tile) => [tile.querySelector('span')?.textContent, tile.querySelector('strong')?.textContent])
        .filter(([name]) => name === label)
        .map(([, value]) => value)[0],
    /** The instance panel's facts as "term: value". */
    facts: () =>
      [...view.container.querySelectorAll('.infra-facts dt')].map((term) => `${term.textContent}: ${term.nextElementSibling?.textContent}`),
    panel: (heading: string) =>
      [...view.container.querySelectorAll('.infra-panel')].find((panel) => panel.querySelector('h2')?.textContent === heading),
    powerButtons: () =>
      [...view.container.querySelectorAll('.infra-power button')].map((element) => {
        const label = element.textContent ?? '';
        return (element as HTMLButtonElement).disabled ? `(${label})` : label;
      }),
    textsOf,
    text: () => view.container.textContent ?? '',
    unmount: () => act(() => view.unmount()),
  };
}
