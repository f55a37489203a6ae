import { fireEvent, screen, within } from '@testing-library/preact';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBackend, ok, type FakeBackend } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, useFakeTime } from '../../test/time';
import Releases from './Releases';
import { INITIAL_DATA, type ReleaseData } from './releasesApi';

const LIST = 'GET /staff/releases';
const ACT = 'POST /staff/releases';
const FLAGS = { queueEnabled: true, testPublicationEnabled: true, nightlyTestEnabled: true };
const ready: ReleaseData = { ...INITIAL_DATA, version: '1.4.0', title: 'Autumn update', newsTitle: 'Autumn is here', newsBody: 'Biomes', notification: 'Live' };
const draft = (id: string, data: Partial<ReleaseData> = {}, marks: object = {}) => ({
  id,
  revision: 4,
  data: { ...ready, ...data },
  testPublished: false,
  nightlyState: null,
  queueState: null,
  ...marks,
});

let backend: FakeBackend;
useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
  backend.answer(LIST, ok({ drafts: [draft('1', { mode: 'manual' }), draft('2', { version: '2.0.0', title: 'Winter' })], ...FLAGS }));
});
/** Stands in for the page's question; answers each in turn, the last one repeating. */
function answering(...answers: boolean[]) {
  const ask = vi.fn((_question: string) => answers.length > 1 ? answers.shift()! : answers[0]);
  vi.stubGlobal('confirm', ask);
  return ask;
}

async function show(query = '', refresh = 0) {
  const view = renderModule(<Releases query={query} refresh={refresh} />);
  await elapse(0);
  return view;
}
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.input(field(label), { target: { value } });
const press = async (name: string) => {
  fireEvent.click(screen.getByRole('button', { name }));
  await elapse(0);
};
const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const entries = () => [...document.querySelectorAll('.rel-entry')].map((entry) => entry.textContent);
const selectEntry = async (title: string) => {
  fireEvent.click(screen.getByRole('button', { name: new RegExp(`^${title}`) }));
  await elapse(0);
};
const fields = () => document.querySelector('.rel-fields fieldset') as HTMLFieldSetElement;
const notices = () => [...document.querySelectorAll('.rel-notice')].map((p) => p.textContent);
const errors = () => [...document.querySelectorAll('.rel-error')].map((p) => p.textContent);

describe('the list', () => {
  it('shows "Loading…" until the answer, then one entry per draft in the order received', async () => {
    const held = backend.hold(LIST);
    await show();
    expect(within(document.querySelector('.rel-list') as HTMLElement).getByText('Loading…')).toBeTruthy();
    held.release();
    await elapse(0);
    expect(entries()).toEqual(['Autumn updatev1.4.0 · Draft · manual', 'Winterv2.0.0 · Draft · nightly-restart']);
  });

  it('filters by version and title without reading again, and reads again when refresh changes', async () => {
    const { rerender } = await show();
    rerender(<Releases query="WIN" refresh={0} />);
    await elapse(0);
    expect(entries()).toEqual(['Winterv2.0.0 · Draft · nightly-restart']);
    rerender(<Releases query="3.0" refresh={0} />);
    await elapse(0);
    expect(screen.getByText('No matching drafts.')).toBeTruthy();
    expect(backend.count(LIST)).toBe(1);
    rerender(<Releases query="3.0" refresh={1} />);
    await elapse(0);
    expect(backend.count(LIST)).toBe(2);
  });

  it('counts a flag as on only when it is exactly true', async () => {
    backend.answer(LIST, ok({ drafts: [draft('1', { mode: 'manual' })], queueEnabled: 'true', testPublicationEnabled: 1, nightlyTestEnabled: true }));
    await show();
    await selectEntry('Autumn update');
    expect(screen.queryByRole('button', { name: 'Publish News now' })).toBeNull();
    expect(screen.getByText('Local test disabled by API (check test mode and news permission).')).toBeTruthy();
    expect(screen.getByText('Select At nightly restart and save.')).toBeTruthy();
  });

  it('keeps the drafts and the form when a read fails with "API error " and the status', async () => {
    const { rerender } = await show();
    await selectEntry('Winter');
    type('Release title', 'Winter 2');
    backend.failNext(LIST, 500, { error: 'not shown' });
    rerender(<Releases query="" refresh={1} />);
    await elapse(0);
    expect(errors()[0]).toBe('API error 500');
    expect(entries()).toHaveLength(2);
    expect(field('Release title').value).toBe('Winter 2');
  });
});

describe('the form', () => {
  it.each([
    ['Release version', 26, true, '1.0.0'],
    ['Release title', 160, true, null],
    ['Client changes', 20_000, false, 'Mods, resource packs, configuration changes'],
    ['Server changes', 20_000, false, 'Worlds, mechanics, server mods and configuration'],
    ['News title', 160, false, null],
    ['News article', 20_000, false, 'Text to publish after successful deployment'],
    ['Notification', 300, false, null],
  ])('"%s" takes at most %i characters (required: %s)', async (label, limit, required, placeholder) => {
    await show();
    expect(field(label).maxLength).toBe(limit);
    expect(field(label).required).toBe(required);
    expect(field(label).getAttribute('placeholder')).toBe(placeholder);
  });

  it.each([
    ['a plain draft', {}, false],
    ['a test-published draft', { testPublished: true }, true],
    ['a nightly queued draft', { nightlyState: 'queued' }, true],
    ['a draft in publication', { queueState: 'queued' }, true],
  ])('is disabled for %s: %s', async (_, marks, disabled) => {
    backend.answer(LIST, ok({ drafts: [draft('1', {}, marks)], ...FLAGS }));
    await show();
    await selectEntry('Autumn update');
    expect(fields().disabled).toBe(disabled);
    expect(screen.getByRole('heading', { name: 'Edit release' })).toBeTruthy();
  });

  it('counts the notification and shows the date field only for a scheduled release', async () => {
    await show();
    type('Notification', 'Hello');
    expect(document.querySelector('.rel-counter')?.textContent).toBe('5/300');
    expect(screen.queryByLabelText('Planned date and time (UTC)')).toBeNull();
    fireEvent.change(field('Planned release mode'), { target: { value: 'scheduled' } });
    expect(field('Planned date and time (UTC)').required).toBe(true);
  });

  it('asks before discarding unsaved changes; a no keeps the form and closes the test box', async () => {
    await show();
    await selectEntry('Autumn update');
    await press('Publish local News test');
    type('Release title', 'Changed');
    await press('Publish local News test');
    const ask = answering(false);
    await selectEntry('Winter');
    expect(ask).toHaveBeenCalledWith('Discard unsaved changes?');
    expect(field('Release title').value).toBe('Changed');
    expect(screen.queryByText('Confirm test publication')).toBeNull();
    ask.mockReturnValue(true);
    await selectEntry('Winter');
    expect(field('Release title').value).toBe('Winter');
  });
});

describe('saving', () => {
  it('sends a new draft without id, scheduledAt null in other modes even after a date was typed', async () => {
    backend.answer(ACT, ok({ draft: draft('9', { title: 'Fresh' }) }));
    await show();
    type('Release version', '3.0.0');
    type('Release title', 'Fresh');
    fireEvent.change(field('Planned release mode'), { target: { value: 'scheduled' } });
    type('Planned date and time (UTC)', '2025-03-01T18:30');
    fireEvent.change(field('Planned release mode'), { target: { value: 'manual' } });
    await press('Save draft');
    expect(backend.last(ACT)?.body).toEqual({ action: 'save', data: { ...INITIAL_DATA, version: '3.0.0', title: 'Fresh', mode: 'manual', scheduledAt: null } });
    expect(entries()[0]).toBe('Freshv1.4.0 · Draft · nightly-restart');
    expect(notices()).toEqual(['Draft saved. Nothing has been published.', 'Draft saved. Nothing has been published.']);
  });

  it('sends a stored draft with its id and revision and the field as a UTC instant, and shows it again', async () => {
    backend.answer(ACT, (call) => ok({ draft: { ...draft('2'), revision: 5, data: (call.body as { data: ReleaseData }).data } }));
    await show();
    await selectEntry('Winter');
    fireEvent.change(field('Planned release mode'), { target: { value: 'scheduled' } });
    type('Planned date and time (UTC)', '2025-03-01T18:30');
    await press('Save draft');
    const sent = backend.last(ACT)?.body as { id: string; revision: number; data: ReleaseData };
    expect([sent.id, sent.revision, sent.data.scheduledAt]).toEqual(['2', 4, '2025-03-01T18:30:00.000Z']);
    expect(field('Planned date and time (UTC)').value).toBe('2025-03-01T18:30');
    expect(entries()).toHaveLength(2);
    expect(entries()[0]).toMatch(/^Winter/);
  });

  it('shows a stale revision refused with 409 and keeps the unsaved form', async () => {
    backend.failNext(ACT, 409, { error: 'This draft was changed meanwhile.' });
    await show();
    await selectEntry('Winter');
    type('Release title', 'Mine');
    await press('Save draft');
    expect(errors()).toEqual(['This draft was changed meanwhile.', 'This draft was changed meanwhile.']);
    expect(field('Release title').value).toBe('Mine');
    expect(fields().disabled).toBe(false);
  });
});

describe('the local test publication', () => {
  it.each([
    [false, 'Test News and in-app notification published. Game version unchanged.'],
    [true, 'Test already published; no duplicate sent.'],
  ])('sends id, revision and the word; alreadyPublished %s shows "%s"', async (alreadyPublished, notice) => {
    backend.answer(ACT, ok({ draft: draft('1', { mode: 'manual' }, { testPublished: true, revision: 5 }), alreadyPublished }));
    await show();
    await selectEntry('Autumn update');
    expect(screen.getByText('Ready for local communication test.')).toBeTruthy();
    await press('Publish local News test');
    expect(button('Publish local News test').disabled).toBe(true);
    await press('Confirm test publication');
    expect(backend.last(ACT)?.body).toEqual({ action: 'test-publish', id: '1', revision: 4, confirm: 'LOCAL_NEWS_TEST' });
    expect(notices()[0]).toBe(notice);
    expect(entries()[0]).toBe('Autumn updatev1.4.0 · Test published · manual');
    expect(fields().disabled).toBe(true);
  });

  it('fails with the status when the answer has no error, and Cancel closes the box', async () => {
    backend.failNext(ACT, 500, {});
    await show();
    await selectEntry('Autumn update');
    await press('Publish local News test');
    await press('Cancel');
    expect(screen.queryByText('Confirm test publication')).toBeNull();
    await press('Publish local News test');
    await press('Confirm test publication');
    expect(errors()[0]).toBe('API error 500');
    expect(entries()[0]).toBe('Autumn updatev1.4.0 · Draft · manual');
  });
});

describe('the nightly simulation', () => {
  it('queues, then shows the trace of a successful or failed restart', async () => {
    await show();
    await selectEntry('Winter');
    expect(screen.getByText('Ready to queue.')).toBeTruthy();
    backend.answerNext(ACT, ok({ draft: draft('2', { version: '2.0.0', title: 'Winter' }, { nightlyState: 'queued', revision: 5 }), trace: ['Checked'] }));
    await press('Queue nightly test');
    expect(backend.last(ACT)?.body).toEqual({ action: 'nightly-queue', id: '2', revision: 4, confirm: 'NIGHTLY_SIMULATION' });
    expect(notices()[0]).toBe('Queued for a simulated nightly restart. Nothing published.');
    expect(screen.getByText('Queued. Choose a simulation result.')).toBeTruthy();
    expect(button('Queue nightly test').disabled).toBe(true);

    backend.answerNext(ACT, ok({ draft: draft('2', {}, { nightlyState: 'failed', revision: 6 }), trace: ['Backup', 'Restart failed'] }));
    await press('Simulate failed restart');
    expect(backend.last(ACT)?.body).toEqual({ action: 'nightly-simulate', id: '2', revision: 5, confirm: 'NIGHTLY_SIMULATION', outcome: 'failure' });
    expect(notices()[0]).toBe('Backup → Restart failed. No News or notification published.');
    expect(screen.getByText('Test finished. Create a new draft.')).toBeTruthy();
  });

  it('says what a successful restart published', async () => {
    backend.answer(LIST, ok({ drafts: [draft('2', {}, { nightlyState: 'queued' })], ...FLAGS }));
    backend.answer(ACT, ok({ draft: draft('2', {}, { nightlyState: 'succeeded' }), trace: ['Backup', 'Restart verified'] }));
    await show();
    await selectEntry('Autumn update');
    await press('Simulate successful restart');
    expect((backend.last(ACT)?.body as { outcome: string }).outcome).toBe('success');
    expect(notices()[0]).toBe('Backup → Restart verified. [TEST] News and notice published. Game version unchanged.');
  });
});

describe('the publication', () => {
  it.each([
    ['manual', 'Publish News now', 'release-now', 'Publish this News article and send notifications to active players?'],
    ['nightly-restart', 'Queue News publication', 'release-queue', 'Queue this News article for the verified nightly restart?'],
  ])('in mode %s "%s" sends %s after asking', async (mode, label, action, question) => {
    backend.answer(LIST, ok({ drafts: [draft('1', { mode: mode as ReleaseData['mode'] })], ...FLAGS }));
    backend.answer(ACT, ok({ draft: draft('1', { title: 'Changed by backend' }, { queueState: 'queued' }) }));
    const ask = answering(false, true);
    await show();
    await selectEntry('Autumn update');
    expect(screen.getByText('Client and server changes require the game deployment integration.')).toBeTruthy();
    await press(label);
    expect(ask).toHaveBeenCalledWith(question);
    expect(backend.count(ACT)).toBe(0);
    await press(label);
    expect(backend.last(ACT)?.body).toEqual({ action, id: '1', revision: 4 });
    expect(notices()[0]).toBe('Publication status: queued. Refresh to check the latest status.');
    expect(field('Release title').value).toBe('Autumn update');
    expect(fields().disabled).toBe(true);
    expect(within(document.querySelector('.rel-form') as HTMLElement).getByText('Publication queued')).toBeTruthy();
  });

  it('is not offered without queueEnabled', async () => {
    backend.answer(LIST, ok({ drafts: [], ...FLAGS, queueEnabled: false }));
    await show();
    expect(screen.queryByRole('button', { name: /News (now|publication)/ })).toBeNull();
  });
});
