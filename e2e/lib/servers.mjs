// The `Servers` page as an operator uses it: the directory's cards, the
// creation form, and one instance's detail page with its badge and power
// buttons; the tiles' sparklines there and on the host view.
import { Page } from './page.mjs';
import { waitFor } from './wait.mjs';

const CARD = '.infra-node';
const DETAIL_BADGE = '.infra-detail-head .infra-status';

export const serversUi = (driver) => new ServersUi(driver);

/**
 * Waits until the tiles' sparklines, in tile order, are as many as
 * `patterns` and each summary matches its pattern; resolves to the summaries.
 */
export function waitForTrends(page, patterns, { timeoutMs = 30_000 } = {}) {
  return waitFor(
    async () => {
      const summaries = await page.run(`return [...document.querySelectorAll('.infra-spark')].map((line) => line.getAttribute('aria-label'));`);
      const matching = summaries.length === patterns.length && patterns.every((pattern, index) => pattern.test(summaries[index]));
      if (!matching) throw new Error(`the sparklines read ${JSON.stringify(summaries)}`);
      return summaries;
    },
    { timeoutMs, what: `sparklines reading ${patterns.join(' ')}` },
  );
}

class ServersUi extends Page {
  /** The names on the directory's cards, once it shows them. */
  async cardNames() {
    await this.find(`${CARD} .infra-card-name`, { timeoutMs: 15_000 });
    return this.texts(`${CARD} .infra-card-name`);
  }

  /**
   * Fills the creation form, leaving the key to follow the name, accepts the
   * EULA and submits; resolves to the key the form derived.
   */
  async create({ name, role, maxPlayers }) {
    await this.press('Create server');
    const form = await this.find('.infra-wizard');
    const field = (label) => this.find('.infra-form-grid label', { text: label, partial: true, within: form });
    await this.type(await (await field('Name')).findElement({ css: 'input' }), name);
    const key = await this.value(await (await field('Server key')).findElement({ css: 'input' }));
    if (role) await (await this.find('.infra-form-grid option', { text: role, within: form })).click();
    if (maxPlayers) await this.type(await (await field('Max players')).findElement({ css: 'input' }), String(maxPlayers));
    await (await this.find('.infra-eula input', { within: form })).click();
    await this.press('Create instance', { within: '.infra-wizard' });
    return key;
  }

  /** Presses an instance's card and waits for its detail page. */
  async open(name) {
    const title = await this.find(`${CARD} .infra-card-name`, { text: name, timeoutMs: 15_000 });
    await (await this.run('return arguments[0].closest(arguments[1]);', title, CARD)).click();
    await this.detailOf(name);
  }

  /** Waits for the detail page of the instance named `name`. */
  detailOf(name, options) {
    return this.find('.infra-detail-head h2', { text: name, ...options });
  }

  backToDirectory() {
    return this.press('All servers');
  }

  /** Waits for the detail page's badge to read `word`; resolves to its `data-state`. */
  async waitForBadge(word, { timeoutMs = 20_000 } = {}) {
    await this.waitForText(DETAIL_BADGE, word, { timeoutMs, what: `the badge to read "${word}"` });
    return this.run(`return document.querySelector(arguments[0])?.dataset.state;`, DETAIL_BADGE);
  }

  /** The power buttons as "Label", or "(Label)" while disabled. */
  powerButtons() {
    return this.run(`return [...document.querySelectorAll('.infra-power button')]
      .map((button) => (button.disabled ? '(' + button.textContent.trim() + ')' : button.textContent.trim()));`);
  }

  /** Waits until the power buttons read `expected`. */
  waitForPowerButtons(expected, { timeoutMs = 20_000 } = {}) {
    return waitFor(async () => JSON.stringify(await this.powerButtons()) === JSON.stringify(expected), {
      timeoutMs,
      what: `the power buttons to read ${expected.join(' ')}`,
    });
  }
}
