// The console as a user sees it: the sign-in view, the frame (sidebar, top
// bar, page heading, footer), the dashboard tiles and the notices bell.
// Tests read like `await signIn(driver, 'admin')`, `await ui.openModule('Players')`.
import { Key } from './selenium.mjs';
import { Page } from './page.mjs';
import { waitFor } from './wait.mjs';

export const LOGIN_FIELD = 'input[autocomplete="username"]';
export const PASSWORD_FIELD = 'input[autocomplete="current-password"]';

/** The demo accounts' password of this run. */
export const demoPassword = () => {
  const password = process.env.E2E_DEMO_PASSWORD;
  if (!password) throw new Error('E2E_DEMO_PASSWORD is not set: run the suite through e2e/suite/run.mjs');
  return password;
};

/** Signs in through the form and waits for the frame. */
export async function signIn(driver, username, { password = demoPassword() } = {}) {
  const ui = consoleUi(driver);
  await ui.submitSignIn(username, password);
  await ui.frame();
  return ui;
}

// The sidebar's module entries: `[{ name, count }]`, the name without its badge.
const SIDEBAR_ENTRIES = `
  return [...document.querySelectorAll('.sidebar .nav-item')]
    .filter((item) => !item.closest('.sidebar-bottom'))
    .map((item) => {
      const name = item.cloneNode(true);
      name.querySelectorAll('.count').forEach((badge) => badge.remove());
      return { name: name.textContent.trim(), count: item.querySelector('.count')?.textContent.trim() ?? null };
    });`;

export const consoleUi = (driver) => new ConsoleUi(driver);

class ConsoleUi extends Page {
  // --- sign-in view --------------------------------------------------------

  /** Waits for the sign-in view; resolves to its two fields. */
  async signInView(options) {
    return { login: await this.find(LOGIN_FIELD, options), password: await this.find(PASSWORD_FIELD) };
  }

  async submitSignIn(username, password = demoPassword()) {
    const fields = await this.signInView();
    await this.type(fields.login, username);
    await this.type(fields.password, password);
    await this.press('Sign in');
  }

  /** Waits for the sign-in view to show `message` in its alert line. */
  signInMessage(message, options) {
    return this.find('form *', { text: message, ...options });
  }

  /** Reloads the page and waits for a fresh sign-in view. */
  async reload() {
    await this.driver.navigate().refresh();
    await this.signInView({ timeoutMs: 15_000 });
  }

  // --- frame ---------------------------------------------------------------

  /** Waits for the console frame. */
  frame(options) {
    return this.find('.sidebar .nav-item', options);
  }

  /** The sidebar's module entries (without "Help & documentation"), by name. */
  async navEntries() {
    return (await this.run(SIDEBAR_ENTRIES)).map((entry) => entry.name);
  }

  /** The count badge of a sidebar entry as text, or null without one. */
  async badge(name) {
    const entry = (await this.run(SIDEBAR_ENTRIES)).find((candidate) => candidate.name === name);
    if (!entry) throw new Error(`no sidebar entry "${name}"`);
    return entry.count;
  }

  /** The top bar's filter input. */
  filterBox() {
    return this.find('.topbar .search input');
  }

  /** Presses a sidebar entry, by its name so that a count badge does not matter, and waits for its page. */
  async openModule(name) {
    await (await this.find('.sidebar nav .nav-item > span', { text: name })).click();
    await this.waitForText('.breadcrumb', `Workspace / ${name}`);
  }

  /** Presses the page heading's Refresh button. */
  refresh() {
    return this.press('Refresh', { within: '.page-heading' });
  }

  async signOut() {
    await (await this.find('.account')).click();
    await this.press('Sign out', { within: '.account-menu' });
    return this.signInView();
  }

  // --- footer and dashboard --------------------------------------------------

  /** Waits for the frame's footer to show this connection label ("API connected", ...). */
  connection(label, options) {
    return this.waitForText('footer', (text) => text.includes(label), {
      text: 'Quillmere Studio',
      partial: true,
      what: `the footer to show "${label}"`,
      ...options,
    });
  }

  /** A dashboard tile by its label: `{ value, note }`. */
  async tile(label) {
    const [value, note] = await this.run(
      `const tile = [...document.querySelectorAll('.metric')]
         .find((metric) => metric.querySelector('.metric-label')?.textContent.trim() === arguments[0]);
       if (!tile) return [];
       return [...tile.children]
         .filter((part) => !part.classList.contains('metric-label'))
         .map((part) => part.textContent.trim());`,
      label,
    );
    if (value === undefined) throw new Error(`no dashboard tile "${label}"`);
    return { value, note };
  }

  /** Waits until the tile's `{ value, note }` satisfies `probe`; resolves to it. */
  async waitForTile(label, probe, { timeoutMs = 15_000 } = {}) {
    let seen;
    try {
      return await waitFor(async () => probe((seen = await this.tile(label))) && seen, {
        timeoutMs,
        what: `the tile "${label}" as expected`,
      });
    } catch (failure) {
      throw new Error(`${failure.message}; it read ${JSON.stringify(seen)}`);
    }
  }

  // --- notices ---------------------------------------------------------------

  /** The unread badge on the bell as a number, or null without a badge. */
  async bellBadge() {
    const text = await this.text('.com-bell');
    return text === undefined || text === '' ? null : Number(text);
  }

  async openNotices() {
    await (await this.find('.com-bell')).click();
    return this.find('.com-dialog');
  }

  /** The texts of the listed notifications, "● " marks included. */
  notices() {
    return this.texts('.com-dialog .com-message');
  }

  async closeNoticesWithEscape() {
    await this.driver.actions().sendKeys(Key.ESCAPE).perform();
    await this.gone('.com-dialog');
  }

  // --- test hooks ------------------------------------------------------------

  /** Active intervals and time-outs of the page (test builds only). */
  timers() {
    return this.run('return window.__tessaronTimers();');
  }
}
