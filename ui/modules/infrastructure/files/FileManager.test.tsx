import { fireEvent, screen, within } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { fakeBackend, ok, type FakeBackend } from '../../../test/fakeBackend';
import { renderModule } from '../../../test/renderModule';
import { elapse, useFakeTime } from '../../../test/time';
import type { FileEntry } from './filesApi';
import { FileManager, OBJECT_URL_LIFETIME_MS } from './FileManager';
import { planOperation, sizeText, type OperationForm } from './paths';

useFakeTime();

const F = '/staff/game/servers/mc%201/files';
const LIMIT = 134_217_728;
const MODIFIED = '2026-03-01T10:00:00.000Z';

const file = (name: string, size = 10): FileEntry => ({ name, kind: 'file', size, modified: MODIFIED });
const folder = (name: string): FileEntry => ({ name, kind: 'folder', size: 4096, modified: MODIFIED });
const listPath = (path: string) => `GET ${F}?${new URLSearchParams({ path })}`;
const POSTS = 'POST /';
const GETS = 'GET /';
const itemPath = (path: string) => `POST ${F}?${new URLSearchParams({ path })}`;

/** A backend whose folders hold these entries; every POST succeeds with 204, every download sends bytes. */
function filesBackend(folders: Record<string, FileEntry[]>): FakeBackend {
  return fakeBackend((call) => {
    if (call.method === 'POST') return { status: 204 };
    const query = new URL(`http://x${call.path}`).searchParams;
    if (query.get('download') === '1') return { status: 200, raw: 'file bytes' };
    const path = query.get('path') ?? '';
    return path in folders ? ok({ entries: folders[path] }) : { status: 404, body: { error: 'There is no such file or folder.' } };
  });
}

async function show(folders: Record<string, FileEntry[]>, lifecycle = 'stopped') {
  const backend = filesBackend(folders);
  const ui = renderModule(<FileManager token="staff-token" serverKey="mc 1" lifecycle={lifecycle} />);
  await elapse();
  return { backend, ui };
}

const press = async (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await elapse();
};

const type = (label: string, text: string) => fireEvent.input(screen.getByLabelText(label), { target: { value: text } });

function sized(name: string, size: number): File {
  const chosen = new File(['x'], name);
  Object.defineProperty(chosen, 'size', { value: size });
  return chosen;
}

async function choose(files: File[]) {
  const picker = screen.getByLabelText('Files to upload') as HTMLInputElement;
  Object.defineProperty(picker, 'files', { value: files, configurable: true });
  fireEvent.change(picker);
  await elapse();
  return picker;
}

const statusText = () => screen.queryByRole('status')?.textContent ?? '';
const alertText = () => screen.queryByRole('alert')?.textContent ?? '';

describe('operation form rules', () => {
  const entry = file('level.dat');
  it.each<[string, OperationForm, string, string, ReturnType<typeof planOperation>]>([
    ['new folder at the root', { action: 'mkdir' }, '', ' mods ', { path: 'mods', operation: { action: 'mkdir' } }],
    ['new folder inside', { action: 'mkdir' }, 'world', 'region', { path: 'world/region', operation: { action: 'mkdir' } }],
    ['new folder, empty after trimming', { action: 'mkdir' }, '', '   ', { refusal: 'Enter one file or folder name' }],
    ['new folder with a slash', { action: 'mkdir' }, '', 'a/b', { refusal: 'Enter one file or folder name' }],
    ['rename keeps the folder', { action: 'rename', entry }, 'world', 'old.dat', { path: 'world/level.dat', operation: { action: 'move', destination: 'world/old.dat' } }],
    ['rename with a slash', { action: 'rename', entry }, 'world', 'x/old.dat', { refusal: 'Enter one file or folder name' }],
    ['move takes the typed path from the root', { action: 'move', entry }, 'world', ' backup/level.dat ', { path: 'world/level.dat', operation: { action: 'move', destination: 'backup/level.dat' } }],
    ['removal', { action: 'delete', entry }, 'world', '', { path: 'world/level.dat', operation: { action: 'delete' } }],
  ])('%s', (_case, form, current, text, plan) => {
    expect(planOperation(form, current, text)).toEqual(plan);
  });

  it.each([
    [999, '999B'],
    [1_536, '1.5KB'],
    [2_300_000, '2.3MB'],
  ])('size %d reads %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text);
  });
});

describe('listing and navigation', () => {
  it('shows rows with sizes, dates and the actions by kind, and the running line', async () => {
    const { ui } = await show({ '': [folder('world'), file('server.properties', 1_536)] }, 'running');
    expect(screen.getByText('Stop Minecraft to change active world, mod or configuration files.')).toBeTruthy();
    const rows = ui.container.querySelectorAll('.infra-file-table tbody tr');
    expect([...rows].map((row) => [...row.querySelectorAll('td')].slice(0, 3).map((cell) => cell.textContent))).toEqual([
      ['world', '—', new Date(MODIFIED).toLocaleString()],
      ['server.properties', '1.5KB', new Date(MODIFIED).toLocaleString()],
    ]);
    expect(within(rows[0] as HTMLElement).getAllByRole('button').map((button) => button.getAttribute('aria-label') ?? button.textContent)).toEqual([
      'world',
      'Rename world',
      'Move world',
      'Remove world',
    ]);
    expect(within(rows[1] as HTMLElement).getByRole('button', { name: 'Download server.properties' }).title).toBe('Download');
    expect(screen.getByRole('button', { name: 'Remove server.properties' }).title).toBe('Move to trash');
  });

  it('walks a/b/c, reads the breadcrumb, and opens a/b from it', async () => {
    const { backend, ui } = await show({ '': [folder('a')], a: [folder('b')], 'a/b': [folder('c')], 'a/b/c': [] });
    await press('a');
    await press('b');
    await press('c');
    expect(screen.getByText('This folder is empty.')).toBeTruthy();
    const crumbs = ui.container.querySelector('.infra-files-crumbs')!;
    expect(crumbs.textContent).toBe('Server files/a/b/c');
    expect([...crumbs.querySelectorAll('[aria-hidden="true"]')].map((separator) => separator.textContent)).toEqual(['/', '/', '/']);
    await press('b');
    expect(backend.last(GETS)?.path).toBe(`${F}?path=a%2Fb`);
    expect(crumbs.textContent).toBe('Server files/a/b');
  });

  it('shows "Loading files…" for a new folder until its own listing comes, and aborts the older one', async () => {
    const { backend } = await show({ '': [folder('slow'), folder('fast')], fast: [file('f.txt')], slow: [file('s.txt')] });
    backend.hangNext(listPath('slow'));
    await press('slow');
    expect(screen.getByText('Loading files…')).toBeTruthy();
    expect(screen.queryByText('fast')).toBeNull();
    const slowCall = backend.last(listPath('slow'))!;
    await press('Server files');
    expect(slowCall.signal?.aborted).toBe(true);
    expect(screen.getByText('slow')).toBeTruthy();
  });

  it.each<[string, Parameters<FakeBackend['answerNext']>[1], string]>([
    ['a failed status with its error', { status: 404, body: { error: 'There is no such file or folder.' } }, 'There is no such file or folder.'],
    ['413 without an error', { status: 413, body: {} }, 'Upload limit is 128 MiB'],
    ['500 with a body that is not JSON', { status: 500, raw: '<html>' }, 'File request failed (500)'],
    ['a listing that is no list', { status: 200, body: { entries: 'none' } }, 'The file entrys are not a list.'],
  ])('a listing failure: %s', async (_case, reply, text) => {
    const backend = filesBackend({ '': [] });
    backend.answerNext(listPath(''), reply);
    renderModule(<FileManager token="t" serverKey="mc 1" lifecycle="" />);
    await elapse();
    expect(alertText()).toBe(text);
    expect(screen.queryByText('Loading files…')).toBeNull();
    await press('New folder');
    expect(alertText()).toBe(text);
    expect(screen.queryByText('Loading files…')).toBeNull();
  });

  const rowNames = (ui: ReturnType<typeof renderModule>) =>
    [...ui.container.querySelectorAll('.infra-file-table tbody tr td:first-child')].map((cell) => cell.textContent);

  it.each([
    ['the root', 'Server files', 'Server files', []],
    ['the root', 'Server files', 'Retry', []],
    ['a folder', 'world', 'world', ['world']],
    ['a folder', 'world', 'Retry', ['world']],
  ])('re-reads %s from its breadcrumb "%s"; after a failure there, "%s" brings the live listing back', async (_case, crumb, recover, opens) => {
    const { backend, ui } = await show({ '': [folder('world')], world: [file('level.dat')] });
    for (const name of opens) await press(name);
    const crumbs = ui.container.querySelector('.infra-files-crumbs')!.textContent;
    const live = rowNames(ui);
    const listings = backend.count(GETS);
    backend.down();
    await press(crumb);
    expect(backend.count(GETS)).toBe(listings + 1);
    expect(alertText()).toBe('Failed to fetch');
    expect(ui.container.querySelector('.infra-file-table')).toBeNull();
    expect(ui.container.querySelector('.infra-files-crumbs')!.textContent).toBe(crumbs);
    backend.up();
    await press(recover);
    expect(backend.last(GETS)?.path).toBe(`${F}?${new URLSearchParams({ path: opens.join('/') })}`);
    expect(alertText()).toBe('');
    expect(screen.queryByRole('button', { name: 'Retry' })).toBeNull();
    expect(rowNames(ui)).toEqual(live);
  });

  it.each([
    ['New folder', 'Folder name', 'mods'],
    ['Rename a.txt', 'New name', 'b.txt'],
  ])('keeps the draft of "%s" through a failed re-read and the retry', async (opener, label, draft) => {
    const { backend } = await show({ '': [file('a.txt')] });
    await press(opener);
    type(label, draft);
    backend.down();
    await press('Server files');
    expect(alertText()).toBe('Failed to fetch');
    expect((screen.getByLabelText(label) as HTMLInputElement).value).toBe(draft);
    backend.up();
    await press('Retry');
    expect(screen.getByText('a.txt')).toBeTruthy();
    expect((screen.getByLabelText(label) as HTMLInputElement).value).toBe(draft);
  });

  it('closes an open form and clears the messages when a folder opens', async () => {
    await show({ '': [folder('world')], world: [] });
    await press('New folder');
    type('Folder name', 'a/b');
    await press('Save');
    expect(alertText()).toBe('Enter one file or folder name');
    await press('world');
    expect(screen.queryByLabelText('Folder name')).toBeNull();
    expect(alertText()).toBe('');
  });
});

describe('operations', () => {
  it('makes a folder: focused empty field, the request, the status and a new listing', async () => {
    const { backend } = await show({ '': [] });
    await press('New folder');
    expect(document.activeElement).toBe(screen.getByLabelText('Folder name'));
    type('Folder name', ' mods ');
    const listings = backend.count(GETS);
    await press('Save');
    const sent = backend.last(POSTS)!;
    expect(sent.path).toBe(`${F}?path=mods`);
    expect(sent.body).toEqual({ action: 'mkdir' });
    expect(sent.headers).toMatchObject({ Authorization: 'Bearer staff-token', 'Content-Type': 'application/json' });
    expect(statusText()).toBe('Folder updated.');
    expect(screen.queryByLabelText('Folder name')).toBeNull();
    expect(backend.count(GETS)).toBe(listings + 1);
  });

  it('refuses a name with "/" without a request and keeps the form and text', async () => {
    const { backend } = await show({ '': [file('a.txt')] });
    await press('Rename a.txt');
    expect((screen.getByLabelText('New name') as HTMLInputElement).value).toBe('a.txt');
    type('New name', 'x/b.txt');
    await press('Save');
    expect(backend.count(POSTS)).toBe(0);
    expect(alertText()).toBe('Enter one file or folder name');
    expect((screen.getByLabelText('New name') as HTMLInputElement).value).toBe('x/b.txt');
  });

  it('prefills a move with the current path and keeps the form on failure', async () => {
    const { backend } = await show({ '': [folder('world')], world: [file('level.dat')] });
    await press('world');
    await press('Move level.dat');
    expect((screen.getByLabelText('Destination path, starting at server root') as HTMLInputElement).value).toBe('world/level.dat');
    type('Destination path, starting at server root', 'backup/level.dat');
    backend.failNext(itemPath('world/level.dat'), 409, { error: 'A file or folder of that name exists already.' });
    await press('Move');
    expect(backend.last(POSTS)?.body).toEqual({ action: 'move', destination: 'backup/level.dat' });
    expect(alertText()).toBe('A file or folder of that name exists already.');
    expect(screen.getByLabelText('Destination path, starting at server root')).toBeTruthy();
    backend.answerNext(itemPath('world/level.dat'), 'network');
    await press('Move');
    expect(alertText()).toBe('Failed to fetch');
  });

  it('asks before the trash, says so after, and disables every button while busy', async () => {
    const { backend, ui } = await show({ '': [file('old.log')] });
    await press('Remove old.log');
    expect(ui.container.querySelector('.infra-file-form p')?.textContent).toBe('Move old.log to server trash?');
    const held = backend.hold(POSTS);
    await press('Move to trash');
    expect(screen.getAllByRole('button').every((button) => (button as HTMLButtonElement).disabled)).toBe(true);
    held.release();
    await elapse();
    expect(backend.last(POSTS)?.body).toEqual({ action: 'delete' });
    expect(statusText()).toBe('Moved to server trash.');
  });

  it('uses the given base for the host', async () => {
    const backend = filesBackend({ '': [] });
    renderModule(<FileManager token="t" lifecycle="" baseUrl="http://127.0.0.1:8787/api/v1/staff/infrastructure/host/files" />);
    await elapse();
    expect(backend.last()?.path).toBe('/staff/infrastructure/host/files?path=');
    expect(screen.queryByText(/Stop Minecraft/)).toBeNull();
  });
});

describe('uploads', () => {
  it('sends a file of exactly 128 MiB as bytes, and resets the picker', async () => {
    const { backend } = await show({ '': [] });
    const exact = sized('world.zip', LIMIT);
    const picker = await choose([exact]);
    const sent = backend.last(POSTS)!;
    expect(sent.path).toBe(`${F}?path=world.zip`);
    expect(sent.headers['Content-Type']).toBe('application/octet-stream');
    expect((vi.mocked(fetch).mock.calls.at(-2)?.[1] as RequestInit).body).toBe(exact);
    expect(statusText()).toBe('File uploaded.');
    expect(picker.value).toBe('');
  });

  it('refuses one byte more before any request', async () => {
    const { backend } = await show({ '': [] });
    const listings = backend.count(GETS);
    await choose([sized('big.zip', LIMIT + 1)]);
    expect(backend.count(POSTS)).toBe(0);
    expect(alertText()).toBe('big.zip exceeds the 128 MiB upload limit');
    expect(statusText()).toBe('');
    expect(backend.count(GETS)).toBe(listings);
  });

  it('of three files with the second too large, uploads the first, skips the third and re-reads', async () => {
    const { backend } = await show({ '': [] });
    const listings = backend.count(GETS);
    await choose([sized('a.txt', 3), sized('b.bin', LIMIT + 1), sized('c.txt', 3)]);
    expect(backend.calls(POSTS).map((call) => call.path)).toEqual([`${F}?path=a.txt`]);
    expect(statusText()).toBe('File uploaded.');
    expect(alertText()).toBe('b.bin exceeds the 128 MiB upload limit');
    expect(backend.count(GETS)).toBe(listings + 1);
  });

  it('counts what went up when a later file fails, and says "Uploading …" before each', async () => {
    const { backend } = await show({ '': [] });
    const held = backend.hold(POSTS);
    const picker = screen.getByLabelText('Files to upload');
    Object.defineProperty(picker, 'files', { value: [sized('a', 1), sized('b', 1), sized('c', 1)], configurable: true });
    fireEvent.change(picker);
    await elapse();
    expect(statusText()).toBe('Uploading a…');
    held.release();
    backend.answerNext(POSTS, { status: 204 }, { status: 413, body: {} });
    await elapse();
    expect(statusText()).toBe('2 files uploaded.');
    expect(alertText()).toBe('Upload limit is 128 MiB');
  });

  it('reads "{n} files uploaded." when all went up', async () => {
    await show({ '': [] });
    await choose([sized('a', 1), sized('b', 1)]);
    expect(statusText()).toBe('2 files uploaded.');
    expect(alertText()).toBe('');
  });
});

describe('downloads', () => {
  it('saves the blob under its name and releases the address after 30 s', async () => {
    const { backend } = await show({ '': [folder('logs'), file('latest.log')] });
    const create = vi.fn(() => 'blob:latest');
    const revoke = vi.fn();
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL: create, revokeObjectURL: revoke }));
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this.download);
    });
    expect(screen.queryByRole('button', { name: 'Download logs' })).toBeNull();
    await press('Download latest.log');
    expect(backend.last()?.path).toBe(`${F}?path=latest.log&download=1`);
    expect(alertText()).toBe('');
    expect(clicked).toEqual(['latest.log']);
    expect(statusText()).toBe('');
    await elapse(OBJECT_URL_LIFETIME_MS - 1);
    expect(revoke).not.toHaveBeenCalled();
    await elapse(1);
    expect(revoke).toHaveBeenCalledWith('blob:latest');
  });

  it('shows the failure and saves nothing', async () => {
    const { backend } = await show({ '': [file('latest.log')] });
    backend.failNext(`GET ${F}?path=latest.log&download=1`, 500, {});
    await press('Download latest.log');
    expect(alertText()).toBe('File request failed (500)');
    expect(statusText()).toBe('');
  });
});
