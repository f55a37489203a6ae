// The console driven by key presses alone, and where the focus is after each.
import assert from 'node:assert/strict';
import { Key } from './selenium.mjs';
import { waitFor } from './wait.mjs';

// What holds the focus: enough to name it in an assertion.
const FOCUSED = `
  const element = document.activeElement;
  if (!element || element === document.body) return { tag: 'body' };
  return {
    tag: element.tagName.toLowerCase(),
    text: element.textContent.replace(/\\s+/g, ' ').trim().slice(0, 80),
    label: element.getAttribute('aria-label'),
    role: element.getAttribute('role'),
    selected: element.getAttribute('aria-selected'),
    autocomplete: element.getAttribute('autocomplete'),
    inDialog: element.closest('dialog[open]') !== null,
    inTable: element.closest('.player-table tbody') !== null,
  };`;

export const keyboard = (driver) => new Keyboard(driver);

class Keyboard {
  constructor(driver) {
    this.driver = driver;
  }

  /** The focused element's `{ tag, text, label, role, selected, autocomplete, inDialog, inTable }`. */
  focused() {
    return this.driver.executeScript(FOCUSED);
  }

  /** Presses keys (or types text) into whatever has the focus. */
  press(...keys) {
    return this.driver.actions().sendKeys(...keys).perform();
  }

  shiftTab() {
    return this.driver.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
  }

  /** Waits until the focus satisfies `probe`; resolves to what holds it. */
  async expectFocus(probe, what) {
    let seen;
    try {
      return await waitFor(async () => probe((seen = await this.focused())) && seen, { timeoutMs: 5_000, what });
    } catch (failure) {
      throw new Error(`${failure.message}; the focus is on ${JSON.stringify(seen)}`);
    }
  }

  /**
   * Presses Tab (Shift+Tab when `back`) until the focus satisfies `probe`,
   * at most `limit` times; the focus must never fall to the page on the way.
   */
  async tabTo(probe, what, { back = false, limit = 40 } = {}) {
    for (let presses = 0; presses < limit; presses += 1) {
      if (back) await this.shiftTab();
      else await this.press(Key.TAB);
      const focused = await this.focused();
      assert.notEqual(focused.tag, 'body', `the focus fell to the page on the way to ${what}`);
      if (probe(focused)) return focused;
    }
    throw new Error(`${limit} presses of ${back ? 'Shift+Tab' : 'Tab'} did not reach ${what}`);
  }
}

export { Key };
