import { act, fireEvent, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeBackend, ok, type FakeBackend } from '../../test/fakeBackend';
import { renderModule } from '../../test/renderModule';
import { elapse, expectNoTimerLeft, useFakeTime } from '../../test/time';
import News from './News';
import { localDateTime, NEW_ARTICLE, type Article } from './newsApi';

const LIST = 'GET /news';
const SAVE = 'POST /news';
const article = (id: string, fields: Partial<Article> = {}): Article => ({
  ...NEW_ARTICLE,
  id,
  title: `Title ${id}`,
  body: `Body ${id}`,
  status: 'Published',
  publishedAt: '2025-02-01T10:00:00.000Z',
  updatedAt: '2025-02-01T10:00:00.000Z',
  revision: 2,
  ...fields,
});
const answer = (articles: Article[], manage = true) => ok({ articles, manage });

let backend: FakeBackend;
const zone = process.env.TZ;
useFakeTime();
beforeEach(() => {
  backend = fakeBackend();
  backend.answer(LIST, answer([article('1'), article('2', { kind: 'Changelog', body: 'Fixed the NETHER portal' })]));
});
afterEach(() => {
  process.env.TZ = zone;
});

async function show() {
  const view = renderModule(<News staff />);
  await elapse(0);
  return view;
}
const cards = () => [...document.querySelectorAll('article.news-card')] as HTMLElement[];
const titles = () => cards().map((card) => card.querySelector('h2')?.textContent);
const press = async (name: string, within_: HTMLElement = document.body) => {
  fireEvent.click(within(within_).getByRole('button', { name }));
  await elapse(0);
};
const alertText = () => screen.queryByRole('alert')?.textContent ?? null;
const editor = () => screen.getByRole('form', { name: 'Article editor' }) as HTMLFormElement;
const submit = async () => {
  fireEvent.submit(editor());
  await elapse(0);
};
const lastSave = () => backend.last(SAVE)?.body as Record<string, unknown>;
function answering(yes: boolean) {
  vi.stubGlobal('confirm', vi.fn(() => yes));
}
async function choose(file: File) {
  const input = editor().querySelector('input[type="file"]') as HTMLInputElement;
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  fireEvent.change(input);
  // The file is read in the engine's own time; the chooser is disabled meanwhile.
  await vi.waitFor(async () => {
    await elapse(0);
    expect(input.disabled).toBe(false);
  });
}
const picture = (bytes: number, type: string) => new File([new Uint8Array(bytes)], 'picture', { type });

describe('the list', () => {
  it('reads at once and every 5 s, and only the latest read counts', async () => {
    await show();
    expect(titles()).toEqual(['Title 1', 'Title 2']);
    const slow = backend.hold(LIST);
    await elapse(5_000);
    backend.answerNext(LIST, answer([article('3')]));
    await elapse(5_000);
    expect(titles()).toEqual(['Title 3']);
    slow.release(answer([article('old')]));
    await elapse(0);
    expect(titles()).toEqual(['Title 3']);
    expect(backend.count(LIST)).toBe(3);
  });

  it('empties the list on a failed read, fills it again on the next, and keeps the error until "OK / Refresh"', async () => {
    await show();
    backend.failNext(LIST, 500);
    await elapse(5_000);
    expect(alertText()).toBe('Error: API 500');
    expect(cards()).toHaveLength(0);
    expect(screen.getByText('No articles')).toBeTruthy();
    expect(screen.getByText('News · Read only')).toBeTruthy();
    await elapse(5_000);
    expect(cards()).toHaveLength(2);
    expect(alertText()).toBe('Error: API 500');
    await press('OK / Refresh');
    expect(alertText()).toBeNull();
  });

  it('shows the backend\'s error after "Error: "', async () => {
    backend.failNext(LIST, 403, { error: 'Access denied: staff only.' });
    await show();
    expect(alertText()).toBe('Error: Access denied: staff only.');
  });

  it('shows "Loading…" before the first answer and stops reading when left', async () => {
    const held = backend.hold(LIST);
    let view: Awaited<ReturnType<typeof show>> | undefined;
    await expectNoTimerLeft(
      async () => {
        view = await show();
        expect(screen.getByText('Loading…')).toBeTruthy();
      },
      async () => {
        act(() => view?.unmount());
        held.release();
        await elapse(0);
      },
    );
  });

  it.each([
    ['All', '', ['Title 1', 'Title 2']],
    ['Changelog', '', ['Title 2']],
    ['Announcement', '', []],
    ['All', 'nether', ['Title 2']],
    ['All', 'TITLE 1', ['Title 1']],
    ['News', 'nether', []],
  ])('the kind %s and the search %j show %j', async (kind, search, shown) => {
    await show();
    fireEvent.change(screen.getByLabelText('Kind filter'), { target: { value: kind } });
    fireEvent.input(screen.getByLabelText('Search'), { target: { value: search } });
    await elapse(0);
    expect(titles()).toEqual(shown);
  });
});

describe('a card', () => {
  it('shows 160 characters and "…" until "Read more", then the whole text with its line breaks', async () => {
    const body = `${'a'.repeat(100)}\n${'b'.repeat(60)}`;
    backend.answer(LIST, answer([article('1', { body })]));
    await show();
    const text = () => cards()[0].querySelector('.news-body')?.textContent;
    expect(text()).toBe(`${body.slice(0, 160)}…`);
    await press('Read more');
    expect(text()).toBe(body);
    await press('Close');
    expect(text()).toHaveLength(161);
  });

  it.each([
    ['a scheduled article its time', { status: 'Scheduled', date: '2025-03-01T18:30:00.000Z' }, ` · Scheduled · ${localDateTime('2025-03-01T18:30:00.000Z')}`],
    ['a published one its publication', { featured: true }, ` · ★ · Published · ${localDateTime('2025-02-01T10:00:00.000Z')}`],
    ['a draft no time', { status: 'Draft', publishedAt: '' }, ' · Draft'],
  ])('names for %s', async (_, fields, line) => {
    backend.answer(LIST, answer([article('1', fields)]));
    await show();
    expect(cards()[0].querySelector('.news-small')?.textContent).toBe(`News${line}`);
  });

  it('shows neither status nor editor buttons to readers', async () => {
    backend.answer(LIST, answer([article('1')], false));
    await show();
    expect(cards()[0].querySelector('.news-small')?.textContent).toBe(`News · ${localDateTime('2025-02-01T10:00:00.000Z')}`);
    expect(screen.queryByRole('button', { name: 'Edit' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'New article' })).toBeNull();
    expect(screen.getByText('News · Read only')).toBeTruthy();
  });

  it('fetches its picture when expanded and again when updatedAt changes', async () => {
    backend.answer(LIST, answer([article('1', { hasImage: true })]));
    backend.answer('GET /news/1/image', ok({ image: 'data:image/png;base64,AAAA' }));
    await show();
    expect(backend.count('GET /news/1/image')).toBe(0);
    await press('Read more');
    expect(cards()[0].querySelector('img')?.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    await elapse(5_000);
    expect(backend.count('GET /news/1/image')).toBe(1);
    backend.answer(LIST, answer([article('1', { hasImage: true, updatedAt: '2025-02-02T10:00:00.000Z' })]));
    backend.failNext('GET /news/1/image', 500);
    await elapse(5_000);
    expect(backend.count('GET /news/1/image')).toBe(2);
    expect(within(cards()[0]).getByText('Image unavailable')).toBeTruthy();
  });

  it('archives after asking, with its revision, and is not archivable once archived', async () => {
    backend.answer(LIST, answer([article('1'), article('2', { status: 'Archived' })]));
    backend.answer(SAVE, ok({}));
    answering(true);
    await show();
    expect((within(cards()[1]).getByRole('button', { name: 'Archive' }) as HTMLButtonElement).disabled).toBe(true);
    await press('Archive', cards()[0]);
    expect(lastSave()).toEqual({ action: 'archive', id: '1', revision: 2 });
    expect(backend.count(LIST)).toBe(2);
  });

  it('shows and hides its history, one line an entry', async () => {
    backend.answer('GET /news/1/history', ok({ history: [{ id: 'h', time: '2025-02-01T10:00:00.000Z', actor: 'admin', action: 'updated', metadata: { revision: 2, status: 'Published' } }] }));
    backend.answer('GET /news/2/history', ok({ history: [] }));
    await show();
    await press('History', cards()[0]);
    expect(cards()[0].querySelector('.news-history')?.textContent).toBe(`${localDateTime('2025-02-01T10:00:00.000Z')} · admin · updated · rev. 2 · Published`);
    await press('History', cards()[1]);
    expect(cards()[0].querySelector('.news-history')).toBeNull();
    expect(within(cards()[1]).getByText('No history')).toBeTruthy();
    await press('History', cards()[1]);
    expect(cards()[1].querySelector('.news-history')).toBeNull();
  });
});

describe('the editor', () => {
  it('sends a new article with every field, no image member and date null, then closes', async () => {
    backend.answer(SAVE, ok({}));
    await show();
    await press('New article');
    fireEvent.input(screen.getByLabelText('Title'), { target: { value: 'Hello' } });
    fireEvent.input(screen.getByLabelText('Article content'), { target: { value: 'Line 1\nLine 2' } });
    await submit();
    expect(lastSave()).toEqual({ action: 'save', ...NEW_ARTICLE, title: 'Hello', body: 'Line 1\nLine 2', date: null });
    expect('image' in lastSave()).toBe(false);
    expect(screen.queryByRole('form', { name: 'Article editor' })).toBeNull();
  });

  it('refuses a scheduled article without a time with "Choose publication time"', async () => {
    await show();
    await press('New article');
    fireEvent.change(screen.getByLabelText('Status'), { target: { value: 'Scheduled' } });
    await submit();
    expect(alertText()).toBe('Choose publication time');
    expect(backend.count(SAVE)).toBe(0);
  });

  it('shows a scheduled time as local wall-clock time and sends it back unchanged as a UTC instant', async () => {
    process.env.TZ = 'Europe/Berlin';
    backend.answer(LIST, answer([article('1', { status: 'Scheduled', date: '2025-03-30T00:30:45.000Z' })]));
    backend.answer(SAVE, ok({}));
    await show();
    await press('Edit');
    // Berlin moves from UTC+1 to UTC+2 at 01:00 UTC that night.
    expect((screen.getByLabelText('Publication time') as HTMLInputElement).value).toBe('2025-03-30T01:30');
    await submit();
    expect(lastSave().date).toBe('2025-03-30T00:30:00.000Z');
    expect(lastSave().revision).toBe(2);
  });

  it('keeps the editor and its content when the save is refused', async () => {
    backend.failNext(SAVE, 409, {});
    await show();
    await press('Edit', cards()[0]);
    fireEvent.input(screen.getByLabelText('Title'), { target: { value: 'Mine' } });
    await submit();
    expect(alertText()).toBe('Error: API 409');
    expect((screen.getByLabelText('Title') as HTMLInputElement).value).toBe('Mine');
  });

  it.each([
    ['a PNG of exactly 400 KiB', picture(409_600, 'image/png'), true],
    ['a WebP', picture(10, 'image/webp'), true],
    ['a JPEG one byte too large', picture(409_601, 'image/jpeg'), false],
    ['a GIF', picture(10, 'image/gif'), false],
  ])('takes %s: %s', async (_, file, taken) => {
    backend.answer(SAVE, ok({}));
    await show();
    await press('New article');
    await choose(file);
    expect(alertText()).toBe(taken ? null : 'PNG, JPEG or WebP, max. 400 KiB');
    expect(screen.queryByAltText('Preview') !== null).toBe(taken);
    fireEvent.input(screen.getByLabelText('Title'), { target: { value: 'T' } });
    await submit();
    expect(typeof lastSave().image === 'string').toBe(taken);
  });

  it('shows the stored picture and sends image null after "Remove image"', async () => {
    backend.answer(LIST, answer([article('1', { hasImage: true })]));
    backend.answer('GET /news/1/image', ok({ image: 'data:image/png;base64,AAAA' }));
    backend.answer(SAVE, ok({}));
    await show();
    await press('Edit');
    expect(editor().querySelector('img')?.getAttribute('src')).toBe('data:image/png;base64,AAAA');
    await press('Remove image');
    expect(editor().querySelector('img')).toBeNull();
    await submit();
    expect(lastSave().image).toBeNull();
  });
});
