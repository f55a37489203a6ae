// Finding things on the page the way a user does: by selector and visible
// text, always waiting for them rather than sleeping. Queries run in the
// page as scripts, so both engines answer them the same way.
import { waitFor } from './wait.mjs';

// The visible elements matching `selector` (under `within`, a selector or an
// element) whose trimmed text is `text` (any text when null), or their texts.
const FIND_SCRIPT = `
  const [selector, text, within, partial, textsOnly] = arguments;
  const scope = !within ? [document] : typeof within === 'string' ? document.querySelectorAll(within) : [within];
  const found = [];
  for (const root of scope) {
    for (const element of root.querySelectorAll(selector)) {
      const own = element.textContent.replace(/\\s+/g, ' ').trim();
      const matches = text === null || (partial ? own.includes(text) : own === text);
      // An option of a closed select has no box of its own: its select's counts.
      const box = element.tagName === 'OPTION' ? element.closest('select') : element;
      if (matches && box && box.getClientRects().length > 0) found.push(element);
    }
  }
  return textsOnly ? found.map((element) => element.textContent.replace(/\\s+/g, ' ').trim()) : found;`;

export const DEFAULT_WAIT_MS = 10_000;

export class Page {
  constructor(driver) {
    this.driver = driver;
  }

  /** Runs `script` (a function body using `arguments`) in the page. */
  run(script, ...args) {
    return this.driver.executeScript(script, ...args);
  }

  /** The visible elements now; `text` matches the whole trimmed text unless `partial`. */
  findAll(selector, { text = null, within = null, partial = false } = {}) {
    return this.run(FIND_SCRIPT, selector, text, within, partial, false);
  }

  /** Waits for the first visible element that matches. */
  async find(selector, { timeoutMs = DEFAULT_WAIT_MS, ...match } = {}) {
    const what = `${selector}${match.text != null ? ` with text "${match.text}"` : ''}`;
    const [element] = await waitFor(async () => {
      const found = await this.findAll(selector, match);
      return found.length > 0 && found;
    }, { timeoutMs, what });
    return element;
  }

  /** Waits until nothing visible matches. */
  gone(selector, { timeoutMs = DEFAULT_WAIT_MS, ...match } = {}) {
    return waitFor(async () => (await this.findAll(selector, match)).length === 0, {
      timeoutMs,
      what: `${selector}${match.text != null ? ` "${match.text}"` : ''} to go`,
    });
  }

  /** Waits for an enabled button with exactly this text and presses it. */
  async press(text, { within = null, timeoutMs = DEFAULT_WAIT_MS } = {}) {
    const button = await waitFor(async () => {
      for (const candidate of await this.findAll('button', { text, within })) {
        if (await candidate.isEnabled()) return candidate;
      }
      return false;
    }, { timeoutMs, what: `an enabled button "${text}"` });
    await button.click();
  }

  /** The trimmed texts of the visible matches, in document order. */
  texts(selector, { text = null, within = null, partial = false } = {}) {
    return this.run(FIND_SCRIPT, selector, text, within, partial, true);
  }

  /** The trimmed text of the first visible match, or undefined. */
  async text(selector, options) {
    return (await this.texts(selector, options))[0];
  }

  /** Waits until `probe(text)` holds for the text of `selector`; resolves to that text. */
  async waitForText(selector, probe, { timeoutMs = DEFAULT_WAIT_MS, what, ...match } = {}) {
    const test = typeof probe === 'function' ? probe : (text) => text === probe;
    let seen;
    try {
      await waitFor(async () => {
        seen = await this.text(selector, match);
        return seen !== undefined && (await test(seen));
      }, { timeoutMs, what: what ?? `${selector} to read ${typeof probe === 'function' ? 'as expected' : `"${probe}"`}` });
    } catch (failure) {
      throw new Error(`${failure.message}; it read ${JSON.stringify(seen)}`);
    }
    return seen;
  }

  /** Empties a text field and types into it, as a user would. */
  async type(element, text) {
    await element.clear();
    if (text !== '') await element.sendKeys(text);
  }

  /** The value of a form field. */
  value(element) {
    return this.run('return arguments[0].value;', element);
  }
}
