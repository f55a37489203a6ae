// The real shell under Xvfb: its window, its limits, the page it serves,
// that the page stays in it, where its downloads go, and a clean exit when
// the window closes.
import { after, before, describe, it, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { promisify } from 'node:util';
import { startDisplay } from '../lib/display.mjs';
import { descendants, exitWithin, isRunning, poll, start, stop } from '../lib/processes.mjs';
import { startShellSession } from '../lib/shell_session.mjs';
import {
  closeWindow,
  dragPointer,
  findWindow,
  moveWindow,
  pressKeys,
  resizeWindow,
  screenColours,
  waitForGeometry,
  windowGeometry,
  windowPid,
  windowTitle,
} from '../lib/x11.mjs';

const shellBinary = process.env.TESSARON_SHELL;
const automationBinary = process.env.TESSARON_AUTOMATION_SHELL;
const dragSourceBinary = process.env.TESSARON_FILE_DRAG_SOURCE;
const projectVersion = process.env.TESSARON_VERSION;
const pageBackground = 'srgb(16,18,23)';
const screenSize = { width: 1920, height: 1080 };

let screen;
let scratch;
before(async () => {
  assert.ok(shellBinary, 'TESSARON_SHELL names the shell to test');
  assert.match(projectVersion ?? '', /^\d+\.\d+\.\d+$/, 'TESSARON_VERSION is the project version');
  screen = await startDisplay({ size: `${screenSize.width}x${screenSize.height}` });
  scratch = mkdtempSync(join(tmpdir(), 'tessaron-window-'));
});
after(async () => {
  await screen?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

// Asks the window manager to maximise the window, as its title bar's button does.
const maximiseWindow = (env, id) =>
  promisify(execFile)('wmctrl', ['-i', '-r', id, '-b', 'add,maximized_vert,maximized_horz'], { env });

const isDark = (colour) => {
  const [r, g, b] = /srgb\((\d+),(\d+),(\d+)\)/.exec(colour).slice(1).map(Number);
  return Math.max(r, g, b) < 64;
};

// Points well inside the web view of a window at `g` (below the menu bar):
// two corners, and the centre unless only the corners are asked for.
const insideView = (g, { corners = false } = {}) => [
  { x: g.x + 20, y: g.y + g.height - 20 },
  { x: g.x + g.width - 20, y: g.y + 60 },
  ...(corners ? [] : [{ x: g.x + g.width / 2, y: g.y + g.height / 2 }]),
];

// Waits until the screen shows colours that `accept` takes at `points`.
async function expectOnScreen(points, accept, what) {
  const shot = join(scratch, 'screen.png');
  let seen = [];
  await poll(async () => (seen = await screenColours(screen.env, points, shot)).every(accept), { what }).catch(
    (error) => {
      throw new Error(`${error.message}; seen ${seen.join(' ')}`);
    },
  );
}

test('the released shell opens its window, holds its limits, shows the page and exits cleanly', async () => {
  const env = screen.env;
  const shell = start(shellBinary, [], { env });
  try {
    const id = await findWindow(env, 'TESSARON');
    assert.equal(await windowTitle(env, id), 'TESSARON');

    const opened = await waitForGeometry(env, id, (g) => g.width === 1440 && g.height === 900, 'a 1440x900 window');
    // Centred; the frame's title bar moves the inner area down a little.
    assert.ok(Math.abs(opened.x + opened.width / 2 - screenSize.width / 2) <= 2, `centred across: ${opened.x}`);
    assert.ok(Math.abs(opened.y + opened.height / 2 - screenSize.height / 2) <= 40, `centred down: ${opened.y}`);

    // WebKit's own empty page is white: a dark view means the served page
    // and its stylesheet were painted (the exact colour is checked below).
    await expectOnScreen(insideView(opened, { corners: true }), isDark, 'the served page painted in the view');

    // The minimum is the page's 1000x700 with the menu bar on top of it
    // (the automation build's test below reads the page's own size).
    await resizeWindow(env, id, 800, 600);
    const minimum = await waitForGeometry(env, id, (g) => g.width === 1000 && g.height > 700 && g.height < 800, 'the minimum');

    // F11 is the View menu's Fullscreen: the page declines the key and the
    // menu's shortcut takes it.
    await pressKeys(env, id, 'F11');
    await waitForGeometry(env, id, (g) => g.width === screenSize.width && g.height === screenSize.height, 'full screen');
    await pressKeys(env, id, 'F11');
    await waitForGeometry(env, id, (g) => g.width === 1000 && g.height === minimum.height, 'the window back from full screen');

    // The menu bar from the keyboard: F10, then the application menu's first
    // item, About.
    await pressKeys(env, id, 'F10', 'Return', 'Return');
    const about = await findWindow(env, 'About TESSARON', { timeout: 5000 });
    await pressKeys(env, about, 'Escape');
    await poll(async () => !(await findWindow(env, 'About TESSARON', { timeout: 0 }).catch(() => null)), {
      timeout: 5000,
      what: 'the About panel to close',
    });

    const helpers = descendants(shell.pid);
    assert.ok(helpers.length >= 2, `WebKit's helper processes run under the shell: ${helpers}`);
    await closeWindow(env, id);
    assert.deepEqual(await exitWithin(shell, 2000), { code: 0, signal: null }, 'status 0 within 2 s');
    assert.deepEqual(helpers.filter(isRunning), [], 'no helper process outlives the shell');
    assert.equal(shell.stderrText, '', 'nothing on standard error');
  } finally {
    await stop(shell);
  }
});

test('a second start keeps nothing of the first, can be maximised, and Quit ends it with status 0', async () => {
  const env = screen.env;
  const shell = start(shellBinary, [], { env });
  try {
    const id = await findWindow(env, 'TESSARON');
    // The first start was left at 1000x700 when its window closed.
    const opened = await waitForGeometry(env, id, (g) => g.width === 1440 && g.height === 900, 'a 1440x900 window again');
    assert.ok(Math.abs(opened.x + opened.width / 2 - screenSize.width / 2) <= 2, `centred across: ${opened.x}`);

    await maximiseWindow(env, id);
    await waitForGeometry(env, id, (g) => g.width === screenSize.width && g.height > 900, 'the maximised window');

    const helpers = descendants(shell.pid);
    // Ctrl+Q is the application menu's Quit: the page declines it.
    await pressKeys(env, id, 'ctrl+q');
    assert.deepEqual(await exitWithin(shell, 2000), { code: 0, signal: null }, 'status 0 within 2 s');
    assert.deepEqual(helpers.filter(isRunning), [], 'no helper process outlives the shell');
    assert.equal(shell.stderrText, '', 'nothing on standard error');
  } finally {
    await stop(shell);
  }
});

// A WebDriver session on the automation build, its page loaded.
async function startLoadedSession(env) {
  const session = await startShellSession({ binary: automationBinary, env });
  const { driver } = session;
  await driver.wait(async () => (await driver.executeScript('return document.readyState')) === 'complete', 10_000);
  return session;
}

// Clicks a link to `href` that downloads as `name`, as the page's attachment links do.
const clickDownloadLink = (driver, href, name) =>
  driver.executeScript(
    `const link = Object.assign(document.createElement('a'), { href: arguments[0], download: arguments[1] });
     document.body.append(link);
     link.click();
     link.remove();`,
    href,
    name,
  );

describe('the automation build under WebDriver', { skip: !automationBinary }, () => {
  let session;
  let driver;
  let id;
  let downloads;
  before(async () => {
    downloads = join(scratch, 'downloads');
    mkdirSync(downloads);
    session = await startLoadedSession({ ...screen.env, TESSARON_DOWNLOAD_DIR: downloads });
    driver = session.driver;
    id = await findWindow(screen.env, 'TESSARON');
  });
  after(() => session?.quit());

  it('is the shell, showing the page of its bundle', async () => {
    const capabilities = await driver.getCapabilities();
    assert.equal(capabilities.get('browserName'), 'TESSARON');
    assert.equal(capabilities.get('browserVersion'), projectVersion);
    assert.equal(await driver.getCurrentUrl(), 'tessaron://localhost/');
    assert.equal(await driver.getTitle(), 'TESSARON');
  });

  it('ran the page: its stylesheet applied and its entry module evaluated once', async () => {
    const page = await driver.executeScript(`
      const painted = [document.documentElement, document.body]
        .map((e) => getComputedStyle(e).backgroundColor)
        .find((c) => c !== 'rgba(0, 0, 0, 0)');
      const entry = document.querySelector('script[type="module"]');
      return { background: painted, entry: entry && new URL(entry.src).pathname, origin: location.origin };
    `);
    assert.equal(page.background, 'rgb(16, 18, 23)');
    assert.equal(page.origin, 'tessaron://localhost');
    assert.match(page.entry ?? '', /^\/assets\/index-[\w-]+\.js$/);

    // A module runs once per address it is loaded under, so the entry module
    // ran once if the shell was asked for the entry script once.
    const answers = session.log().split('\n').filter((line) => line.startsWith('tessaron: answered '));
    assert.equal(answers.filter((line) => line.endsWith(` ${page.entry}`)).length, 1, answers.join('\n'));
    assert.deepEqual(answers.filter((line) => !line.startsWith('tessaron: answered 200 ')), [], 'every request found');
  });

  it('answers a path the bundle does not hold with an empty 404 and goes on serving', async () => {
    const fetched = await driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const get = (path) => fetch(path).then(async (r) => [path, r.status, (await r.text()).length]);
      get('/assets/missing.js').then((missing) => get('/').then((root) => done([missing, root])), (e) => done(String(e)));
    `);
    assert.deepEqual(fetched[0], ['/assets/missing.js', 404, 0]);
    assert.equal(fetched[1][1], 200);
    assert.ok(fetched[1][2] > 0, 'the entry page has content');
  });

  it('puts the page background on the screen', async () => {
    // With the page's content hidden, what the screen shows of the view is
    // the background that only the served stylesheet sets.
    const shown = await windowGeometry(screen.env, id);
    await driver.executeScript(`document.getElementById('root').style.visibility = 'hidden'`);
    try {
      await expectOnScreen(insideView(shown), (c) => c === pageBackground, `the page background ${pageBackground}`);
    } finally {
      await driver.executeScript(`document.getElementById('root').style.visibility = ''`);
    }
  });

  it("lets the page's fields have their shortcuts first, and has no keyboard zoom", async () => {
    await driver.executeScript(`
      const field = Object.assign(document.createElement('input'), { id: 'probe', value: 'hello' });
      field.style.cssText = 'position: fixed; top: 8px; left: 8px; z-index: 10';
      window.keysSeen = [];
      field.addEventListener('keydown', (e) => e.ctrlKey && e.key.length === 1 && window.keysSeen.push(e.key));
      document.body.append(field);
      field.focus();
    `);
    const field = () => driver.executeScript('return [document.getElementById("probe").value, window.keysSeen]');
    await pressKeys(screen.env, id, 'ctrl+a', 'ctrl+c', 'End', 'ctrl+v');
    await poll(async () => (await field())[0] === 'hellohello', { what: 'select all, copy and paste in the field' });
    await pressKeys(screen.env, id, 'ctrl+z');
    await poll(async () => (await field())[0] === 'hello', { what: 'undo in the field' });
    assert.deepEqual((await field())[1], ['a', 'c', 'v', 'z'], 'the page saw every shortcut');

    // The page keeps its width in CSS pixels through the usual zoom keys.
    const width = () => driver.executeScript('return window.innerWidth');
    const before = await width();
    await pressKeys(screen.env, id, 'ctrl+plus', 'ctrl+equal', 'ctrl+minus', 'ctrl+0');
    await poll(async () => (await field())[1].length === 8, { what: 'the page to see the zoom keys' });
    assert.equal(await width(), before, 'no keyboard zoom');
  });

  // The page as the tests left it: marked by a script, so that a page loaded
  // in its place would show.
  const pageState = () =>
    driver.executeScript(
      'return { url: location.href, title: document.title, marked: window.tessaronMarked === true }',
    );
  const keptPage = { url: 'tessaron://localhost/', title: 'TESSARON', marked: true };
  const refused = (url) => session.log().includes(`tessaron: kept the page, refused ${url}\n`);

  it('keeps the page when a script sends the main frame elsewhere, and still reloads it', async () => {
    // (WebKit itself stops a script's move to a file: address.)
    for (const url of ['about:blank', 'https://example.org/', 'data:text/html,<title>replaced</title>']) {
      await driver.executeScript('window.tessaronMarked = true; location.href = arguments[0]', url);
      await poll(() => refused(url), { what: `the shell to refuse ${url}` });
      assert.deepEqual(await pageState(), keptPage, url);
    }
    await driver.executeScript('location.reload()');
    await poll(
      () =>
        driver
          .executeScript('return document.readyState === "complete" && !window.tessaronMarked && location.href')
          .catch(() => false),
      { what: 'the page to load again' },
    );
    assert.equal(await driver.getCurrentUrl(), 'tessaron://localhost/');
  });

  it("keeps the page when a file is dropped beside the page's drop zone", { skip: !dragSourceBinary }, async () => {
    const dropped = join(scratch, 'dropped.html');
    writeFileSync(dropped, '<title>dropped</title><p>dropped</p>');
    const fileUrl = pathToFileURL(dropped).href;
    const source = start(dragSourceBinary, [fileUrl], { env: screen.env });
    try {
      // Beside the centred main window, not over it.
      const sourceId = await findWindow(screen.env, 'file drag source');
      await moveWindow(screen.env, sourceId, 0, 0);
      const from = await windowGeometry(screen.env, sourceId);
      const grab = { x: from.x + from.width / 2, y: from.y + from.height / 2 };
      const shown = await windowGeometry(screen.env, id);

      await driver.executeScript(`
        window.tessaronMarked = true;
        window.drops = 0;
        const zone = Object.assign(document.createElement('div'), { id: 'drop-zone' });
        zone.style.cssText = 'position: fixed; top: 0; left: 0; width: 300px; height: 300px; z-index: 10';
        zone.addEventListener('dragover', (e) => e.preventDefault());
        zone.addEventListener('drop', (e) => {
          e.preventDefault();
          window.drops += 1;
        });
        document.body.append(zone);
      `);
      const drops = () => driver.executeScript('return window.drops');
      await dragPointer(screen.env, grab, { x: shown.x + 150, y: shown.y + 150 });
      await poll(async () => (await drops()) === 1, { what: 'the drop zone to get the file' });

      // Dropped where the page takes nothing, WebKit would open the file.
      await dragPointer(screen.env, grab, { x: shown.x + shown.width - 100, y: shown.y + shown.height - 100 });
      await poll(() => refused(fileUrl), { what: `the shell to refuse ${fileUrl}` });
      assert.deepEqual(await pageState(), keptPage);
      assert.equal(await drops(), 1, 'the page took no second drop');
    } finally {
      await stop(source);
      await driver.executeScript(`document.getElementById('drop-zone')?.remove()`);
    }
  });

  it('saves every download into its folder under a name of its own, with the bytes the page gave', async () => {
    // Every byte value, in more than one chunk of the network process's.
    const blobBytes = Buffer.from(Array.from({ length: 70_000 }, (_, i) => (i * 7) % 256));
    const blobUrl = await driver.executeScript(`
      window.tessaronMarked = true;
      const bytes = Uint8Array.from({ length: 70000 }, (_, i) => (i * 7) % 256);
      return URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    `);
    const dataBytes = Buffer.from('a data: address\n');
    const downloadsOf = [
      { href: blobUrl, bytes: blobBytes, file: 'report.txt' },
      { href: blobUrl, bytes: blobBytes, file: 'report (1).txt' },
      { href: `data:text/plain;base64,${dataBytes.toString('base64')}`, bytes: dataBytes, file: 'report (2).txt' },
    ];
    for (const { href, file } of downloadsOf) {
      await clickDownloadLink(driver, href, 'report.txt');
      const saved = `tessaron: download saved ${join(downloads, file)}\n`;
      await poll(() => session.log().includes(saved), { what: `the download saved as ${file}` }).catch((error) => {
        throw new Error(`${error.message}\n${session.log()}`);
      });
    }
    assert.deepEqual(readdirSync(downloads).sort(), downloadsOf.map(({ file }) => file).sort());
    for (const { bytes, file } of downloadsOf) assert.deepEqual(readFileSync(join(downloads, file)), bytes, file);
    assert.deepEqual(await pageState(), keptPage, 'the page stayed in the window');
  });

  it('gives the page all of the 1000x700 minimum, the menu bar coming on top', async () => {
    await resizeWindow(screen.env, id, 800, 600);
    await waitForGeometry(screen.env, id, (g) => g.width === 1000 && g.height < 800, 'the minimum');
    let viewport;
    await poll(
      async () => {
        viewport = await driver.executeScript('return [window.innerWidth, window.innerHeight]');
        return viewport[0] === 1000 && viewport[1] === 700;
      },
      { timeout: 5000, what: 'the page at 1000x700' },
    ).catch((error) => {
      throw new Error(`${error.message}; the page has ${viewport.join('x')}`);
    });
  });

  it('ends, helpers and all, when WebDriver closes its view', async () => {
    const pid = await windowPid(screen.env, id);
    const helpers = descendants(pid);
    await session.quit();
    await poll(() => !isRunning(pid), { timeout: 2000, what: 'the shell to end when WebDriver closes its view' });
    assert.deepEqual(helpers.filter(isRunning), [], 'no helper process outlives the shell');
  });
});

// The automation build given no folder saves downloads as the released shell does.
describe('downloads through the save dialog', { skip: !automationBinary }, () => {
  let session;
  let driver;
  let chosen;
  before(async () => {
    chosen = join(scratch, 'chosen');
    const config = join(scratch, 'config');
    mkdirSync(chosen);
    mkdirSync(config);
    // GLib's Downloads folder, where the save dialog opens.
    writeFileSync(join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${chosen}"\n`);
    session = await startLoadedSession({ ...screen.env, XDG_CONFIG_HOME: config });
    driver = session.driver;
  });
  after(() => session?.quit());

  const saveDialogShown = async () => Boolean(await findWindow(screen.env, 'Save As', { timeout: 0 }).catch(() => null));
  // Between two windows there may be no active one for a moment: then undefined.
  const activeWindowTitle = () =>
    promisify(execFile)('xdotool', ['getactivewindow', 'getwindowname'], { env: screen.env }).then(
      ({ stdout }) => stdout.trim(),
      () => undefined,
    );

  it('asks where to save, proposing the cleaned name, and replaces a file only when told to', async () => {
    const report = join(chosen, 'report.txt');
    writeFileSync(report, 'kept');
    const download = (text) =>
      clickDownloadLink(driver, `data:text/plain;base64,${Buffer.from(text).toString('base64')}`, '.report.txt');

    await download('cancelled');
    await pressKeys(screen.env, await findWindow(screen.env, 'Save As'), 'Escape');
    await poll(async () => !(await saveDialogShown()), { what: 'the save dialog to close' });

    // Return saves under the proposed name in the Downloads folder; the file
    // is there, so GTK asks first (an untitled question over the dialog).
    await download('replaced');
    await pressKeys(screen.env, await findWindow(screen.env, 'Save As'), 'Return');
    await poll(async () => !['Save As', 'TESSARON', undefined].includes(await activeWindowTitle()), {
      what: 'the question whether to replace report.txt',
    });
    assert.ok(await saveDialogShown(), 'the save dialog waits for the answer');
    assert.equal(readFileSync(report, 'utf8'), 'kept', 'nothing replaced before the answer');

    await promisify(execFile)('xdotool', ['key', '--clearmodifiers', 'Return'], { env: screen.env });  // Replace
    await poll(() => readFileSync(report, 'utf8') === 'replaced', { what: 'report.txt replaced' });
    assert.deepEqual(readdirSync(chosen), ['report.txt'], 'the cancelled download left nothing');
    assert.equal(await saveDialogShown(), false);
  });
});
