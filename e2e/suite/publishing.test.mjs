// Releases and News against the devserver: a release draft saved and sent
// through the local test publication shows its "[TEST]" article in News and
// a new notice in the bell; an editor writes an article with a picture and
// reads its history; the moderator has no Releases page.
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { expectAccessible } from '../lib/accessibility.mjs';
import { signIn } from '../lib/console.mjs';
import { publishingUi } from '../lib/publishing.mjs';
import { waitFor } from '../lib/wait.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();

// A 1 × 1 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');

const openNews = async (ui) => {
  await ui.press('News', { within: '.topbar' });
  await ui.waitForText('.breadcrumb', 'Workspace / News');
};

t.scenario('a saved release draft sent through the local test shows its [TEST] article in News and a notice in the bell', async () => {
  const ui = await signIn(t.driver, 'admin');
  const releases = publishingUi(t.driver);
  await ui.openModule('Releases');
  await releases.find('.rel-list *', { text: 'No matching drafts.' });
  await expectAccessible(ui, 'Releases');

  await releases.fillRelease(
    { 'Release version': '1.4.0', 'Release title': 'Autumn update', 'News title': 'Autumn is here', 'News article': 'New biomes.', Notification: 'The autumn update is live' },
    'Manual release',
  );
  await releases.press('Save draft');
  await releases.releaseNotice('Draft saved. Nothing has been published.');
  await releases.find('.rel-entry', { text: 'Autumn updatev1.4.0 · Draft · manual' });

  await releases.press('Publish local News test');
  await releases.find('.rel-box p', { text: 'Publish [TEST] News and one in-app notice per active local account? No game release or restart.' });
  await expectAccessible(ui, 'Releases with the test confirmation');
  await releases.press('Confirm test publication');
  await releases.releaseNotice('Test News and in-app notification published. Game version unchanged.');
  await releases.find('.rel-entry', { text: 'Autumn updatev1.4.0 · Test published · manual' });

  await openNews(ui);
  await releases.card('[TEST] Autumn is here', { timeoutMs: 15_000 });
  await ui.openNotices();
  await waitFor(async () => (await ui.notices()).includes('● [TEST] The autumn update is live'), { what: 'the test notice in the bell' });
  await ui.closeNoticesWithEscape();
});

t.scenario('an editor writes and publishes an article with a picture and reads its history', async () => {
  const folder = mkdtempSync(join(tmpdir(), 'tessaron-news-'));
  const picture = join(folder, 'autumn.png');
  writeFileSync(picture, PNG);
  const ui = await signIn(t.driver, 'admin');
  const news = publishingUi(t.driver);
  await openNews(ui);
  await news.find('.news-module .news-small', { text: 'CENTRAL EDITOR · Core API' });
  await news.press('New article');
  await news.writeArticle({ title: 'Harvest festival', body: 'Pumpkins everywhere.\nCome along.', status: 'Published', picture });
  await expectAccessible(ui, 'News with the editor');
  await news.press('Save', { within: 'form.news-editor' });
  await news.gone('form.news-editor');

  const card = await news.card('Harvest festival');
  await news.press('Read more', { within: card });
  await waitFor(async () => (await news.run('return arguments[0].querySelector("img")?.src ?? "";', card)).startsWith('data:image/png'), {
    what: 'the stored picture on the card',
  });
  await news.press('History', { within: card });
  const line = await news.find('.news-history .news-small', { text: 'admin · created · rev. 1 · Published', partial: true });
  assert.ok(line);
  await expectAccessible(ui, 'News with a history');
  const { articles } = await t.backend.readAs('admin', '/news');
  assert.equal(articles.find((article) => article.title === 'Harvest festival')?.hasImage, true);
});

t.scenario('the moderator has no Releases page', async () => {
  const ui = await signIn(t.driver, 'moderator');
  await ui.frame();
  assert.ok(!(await ui.navEntries()).includes('Releases'));
});
