import { describe, expect, it } from 'vitest';
import { elapse, useFakeTime } from '../../test/time';
import { DIRECTORY, server, serversBackend, showServers } from './serversDriver';

useFakeTime();

async function openForm() {
  const backend = serversBackend([server('hub', { name: 'Hub' })]);
  const ui = showServers();
  await ui.settle();
  ui.press('Create server');
  return { backend, ui };
}

const creations = (backend: ReturnType<typeof serversBackend>) => backend.calls(`POST ${DIRECTORY}`);

describe('creation form', () => {
  it('opens between the head and the cards with the name focused, its defaults, and "Create server" gone', async () => {
    const { ui } = await openForm();
    expect(ui.hasButton('Create server')).toBe(false);
    expect(document.activeElement).toBe(ui.field('Name'));
    expect(['Name', 'Server key', 'Role', 'Max players', 'Java heap'].map((label) => ui.field(label).value)).toEqual([
      '',
      '',
      'lobby',
      '4',
      '768',
    ]);
    expect([...(ui.field('Role') as HTMLSelectElement).options].map((option) => option.textContent)).toEqual(['Auth', 'Lobby', 'Survival', 'Custom']);
    expect(ui.field('Server key').title).toBe('2–24 lowercase letters, digits or hyphens. Begin with a letter.');
    const order = [...ui.container.querySelectorAll('.infra-directory-head, .infra-wizard, .infra-grid')].map((part) => part.className);
    expect(order).toEqual(['infra-directory-head', 'infra-panel infra-wizard', 'infra-grid']);
  });

  it('derives the key from the name until the key field is typed in', async () => {
    const { ui } = await openForm();
    ui.type('Name', 'Éclair Survival 2');
    expect(ui.field('Server key').value).toBe('eclair-survival-2');
    ui.type('Name', 'Éclair Survival 3');
    expect(ui.field('Server key').value).toBe('eclair-survival-3');
    ui.type('Server key', 'eclair');
    ui.type('Name', 'Something else');
    expect(ui.field('Server key').value).toBe('eclair');
  });

  it('sends the creation request, reads "Creating…" meanwhile, and opens the new instance', async () => {
    const { backend, ui } = await openForm();
    ui.type('Name', 'Éclair Survival 2');
    ui.choose('Role', 'survival');
    ui.type('Max players', '8');
    ui.choose('Java heap', '1024');
    expect(ui.button('Create instance').hasAttribute('disabled')).toBe(true);
    ui.tickEula();
    const held = backend.hold(`POST ${DIRECTORY}`);
    ui.press('Create instance');
    await ui.settle();
    expect(ui.button('Creating…').hasAttribute('disabled')).toBe(true);
    expect(ui.button('Cancel').hasAttribute('disabled')).toBe(true);
    expect(creations(backend).map((call) => call.body)).toEqual([
      { name: 'Éclair Survival 2', id: 'eclair-survival-2', kind: 'survival', memoryMb: 1024, maxPlayers: 8, acceptEula: true },
    ]);
    expect(creations(backend)[0].headers['Content-Type']).toBe('application/json');
    held.release({ status: 201, body: { id: 'eclair-survival-2b' } });
    await ui.settle();
    expect(ui.container.querySelector('.infra-wizard')).toBeNull();
    expect(ui.hasButton('All servers')).toBe(true);
    expect(backend.reads(`${DIRECTORY}/eclair-survival-2b`)).toHaveLength(1);
  });

  it.each([
    ['a key that begins with a digit', { Name: '2 Lobby' }],
    ['a key of one letter', { Name: 'x' }],
    ['no name', { Name: '', 'Server key': 'lobby-2' }],
    ['a name too long', { Name: 'n'.repeat(49), 'Server key': 'lobby-2' }],
    ['no players', { Name: 'Lobby', 'Max players': '0' }],
    ['too many players', { Name: 'Lobby', 'Max players': '21' }],
    ['no player count', { Name: 'Lobby', 'Max players': '' }],
  ])('sends nothing with %s', async (_case, fields) => {
    const { backend, ui } = await openForm();
    for (const [label, value] of Object.entries(fields)) ui.type(label, value);
    ui.tickEula();
    ui.submit();
    await ui.settle();
    expect(creations(backend)).toEqual([]);
    expect(ui.container.querySelector('.infra-wizard')).not.toBeNull();
  });

  it.each([
    ['the error text', { status: 400, body: { error: 'That key is taken.' } }, 'That key is taken.'],
    ['a failed status without one', { status: 500, body: {} }, 'Server request failed'],
  ])('shows a refusal (%s) in the form and keeps every field', async (_case, reply, message) => {
    const { backend, ui } = await openForm();
    ui.type('Name', 'Hub Two');
    ui.type('Max players', '6');
    ui.tickEula();
    backend.answerNext(`POST ${DIRECTORY}`, reply);
    ui.press('Create instance');
    await ui.settle();
    expect(ui.alerts()).toEqual([message]);
    expect([ui.field('Name').value, ui.field('Server key').value, ui.field('Max players').value]).toEqual(['Hub Two', 'hub-two', '6']);
    expect(ui.button('Create instance').hasAttribute('disabled')).toBe(false);
  });

  it('stays open across a visit to an instance, with its fields empty again; Cancel closes it', async () => {
    const { ui } = await openForm();
    ui.type('Name', 'Draft');
    ui.openCard('Hub');
    await ui.settle();
    ui.press('All servers');
    await ui.settle();
    expect(ui.field('Name').value).toBe('');
    expect(ui.hasButton('Create server')).toBe(false);
    ui.press('Cancel');
    expect(ui.container.querySelector('.infra-wizard')).toBeNull();
    expect(ui.hasButton('Create server')).toBe(true);
  });

  it('a creation still running when the page goes is aborted', async () => {
    const { backend, ui } = await openForm();
    ui.type('Name', 'Late');
    ui.tickEula();
    backend.hangNext(`POST ${DIRECTORY}`);
    ui.press('Create instance');
    await ui.settle();
    await ui.unmount();
    await elapse(0);
    expect(creations(backend)[0].signal?.aborted).toBe(true);
  });
});
