// The console's look where the engines could part: the smallest window
// (the shell's own minimum on WebKit, the window asked for less; a window
// whose page is 1000 x 700 on Chromium) and the focus ring.
import assert from 'node:assert/strict';
import { signIn } from '../lib/console.mjs';
import { waitFor } from '../lib/wait.mjs';
import { findWindow, resizeWindow } from '../lib/x11.mjs';
import { engine } from './engines.mjs';
import { useConsole } from './harness.mjs';

const t = useConsole();
const MINIMUM = [1000, 700];

const viewport = (driver) => driver.executeScript('return [window.innerWidth, window.innerHeight]');

async function toSmallestWindow(driver) {
  if (engine() === 'webkit') {
    await resizeWindow(process.env, await findWindow(process.env, 'TESSARON'), 800, 600);
  } else {
    // Chromium's window is its page plus its own frame.
    const [width, height] = await viewport(driver);
    const window = await driver.manage().window().getRect();
    await driver
      .manage()
      .window()
      .setRect({ width: window.width - width + MINIMUM[0], height: window.height - height + MINIMUM[1] });
  }
  let seen;
  await waitFor(async () => (seen = await viewport(driver)).every((size, index) => size === MINIMUM[index]), {
    timeoutMs: 5_000,
    what: 'the page at 1000 x 700',
  }).catch((failure) => {
    throw new Error(`${failure.message}; it is ${seen.join(' x ')}`);
  });
}

// Each sidebar entry whose box leaves the sidebar's visible area (or the
// navigation's, for those that scroll with it), or whose name is cut short.
const HIDDEN_ENTRIES = `
  const inside = (inner, outer) =>
    inner.top >= outer.top && inner.bottom <= outer.bottom && inner.left >= outer.left && inner.right <= outer.right;
  const sidebar = document.querySelector('.sidebar').getBoundingClientRect();
  const nav = document.querySelector('.sidebar nav').getBoundingClientRect();
  return [...document.querySelectorAll('.sidebar .nav-item')]
    .filter((item) => {
      const box = item.getBoundingClientRect();
      const name = item.querySelector('span');
      return !inside(box, sidebar) || (item.closest('nav') && !inside(box, nav)) || name.scrollWidth > name.clientWidth;
    })
    .map((item) => item.textContent.trim());`;

t.scenario("shows every entry of the administrator's sidebar whole at 1000 x 700", async () => {
  const ui = await signIn(t.driver, 'admin');
  await ui.connection('API connected');
  await toSmallestWindow(t.driver);
  assert.equal((await ui.navEntries()).length, 13, 'the administrator has all thirteen entries');
  assert.deepEqual(await ui.run(HIDDEN_ENTRIES), [], 'entries not wholly in view');
});

t.scenario('draws the focus ring the same way on both engines: 2 px solid, 3 px outside', async () => {
  const { ui } = t;
  const { login } = await ui.signInView();
  await login.click();
  const ring = await ui.run(
    `const style = getComputedStyle(document.activeElement);
     return [style.outlineStyle, style.outlineWidth, style.outlineOffset];`,
  );
  assert.deepEqual(ring, ['solid', '2px', '3px']);
});
