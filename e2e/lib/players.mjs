// The `Players` page as a moderator uses it: search, open an account, its
// tabs and action row, the player action dialog, and the punishment cards
// with their revoke dialog.
import { Page } from './page.mjs';
import { waitFor } from './wait.mjs';

const MODULE = '.players-module';
const DIALOG = '.player-modal';

export const playersUi = (driver) => new PlayersUi(driver);

class PlayersUi extends Page {
  /** Types into the page's own search box. */
  async search(term) {
    const box = await this.find('input[placeholder="Search username, account ID or authorized email"]');
    await this.type(box, term);
  }

  /** The names in the table now. */
  names() {
    return this.texts('.player-table tbody tr td:first-child');
  }

  /** Waits for the account's row, presses its name and waits for the account page. */
  async openAccount(name) {
    await this.press(name, { within: '.player-table', timeoutMs: 15_000 });
    await this.find('button', { text: '← Back to players' });
    await this.find(`${MODULE} h1, ${MODULE} h2, ${MODULE} h3`, { text: name });
  }

  /** The texts of the buttons in the action row of the open account. */
  actionRow() {
    return this.run(`
      const rows = [...document.querySelectorAll('${MODULE} .player-filters')];
      const tabs = rows.findIndex((row) => [...row.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Audit history'));
      if (tabs < 0) throw new Error('no tab row');
      const next = rows[tabs + 1];
      return next ? [...next.querySelectorAll('button')].map((b) => b.textContent.trim()) : [];`);
  }

  async openTab(name) {
    await this.press(name, { within: MODULE });
    await this.waitForOpenTab(name);
  }

  /** Waits until `name` is the tab marked as pressed. */
  waitForOpenTab(name) {
    return this.waitForText(`${MODULE} [role="tab"][aria-selected="true"]`, name, { what: `the tab "${name}" to be open` });
  }

  /**
   * Issues `kind` ("BAN", "MUTE", "WARN" or "NOTE") through the player action
   * dialog and waits for the dialog to close.
   */
  async issue(kind, reason, { duration } = {}) {
    await this.press(kind === 'NOTE' ? 'Add note' : kind, { within: MODULE });
    await this.find(DIALOG, { text: `${kind} ·`, partial: true });
    await this.type(await this.find(`${DIALOG} textarea`), reason);
    if (duration !== undefined) await (await this.find(`${DIALOG} select option`, { text: duration })).click();
    await this.press('Confirm', { within: DIALOG });
    await this.gone(DIALOG, { timeoutMs: 15_000 });
  }

  /** Waits for the record card that shows `reason`; resolves to its element. */
  card(reason, options) {
    return this.find('.pm-record', { text: reason, partial: true, timeoutMs: 15_000, ...options });
  }

  /**
   * What a card shows: `{ type, status, statusClass, fields, revoked, button }`,
   * `fields` by label ("Time remaining", ...), `revoked` the revocation block's
   * parts or null.
   */
  cardDetails(card) {
    return this.run(
      `const card = arguments[0];
       const text = (element) => element ? element.textContent.replace(/\\s+/g, ' ').trim() : null;
       const fields = {};
       for (const field of card.querySelectorAll('.pm-fields > *')) {
         const [label, ...value] = field.children;
         fields[text(label)] = value.map(text).join(' ');
       }
       const revoked = card.querySelector('.pm-revoked-info');
       return {
         type: text(card.querySelector('.pm-identity > :first-child')),
         status: text(card.querySelector('.pm-status')),
         statusClass: card.querySelector('.pm-status')?.className ?? null,
         fields,
         revoked: revoked && [...revoked.children].map(text),
         button: text(card.querySelector('.pm-record-footer button')),
       };`,
      card,
    );
  }

  /** Waits until the card showing `reason` satisfies `probe`; resolves to its details. */
  async waitForCard(reason, probe, { timeoutMs = 15_000 } = {}) {
    let seen;
    try {
      return await waitFor(async () => probe((seen = await this.cardDetails(await this.card(reason, { timeoutMs: 0 })))) && seen, {
        timeoutMs,
        what: `the card "${reason}" as expected`,
      });
    } catch (failure) {
      throw new Error(`${failure.message}; it read ${JSON.stringify(seen)}`);
    }
  }

  /** Lifts the punishment shown with `reason` through its revoke dialog. */
  async revoke(reason, revokeReason) {
    const card = await this.card(reason);
    const { button } = await this.cardDetails(card);
    await this.press(button, { within: card });
    await this.find(DIALOG, { text: 'Reason for revocation', partial: true });
    await this.type(await this.find(`${DIALOG} textarea`), revokeReason);
    await this.press('Confirm revocation', { within: DIALOG });
    await this.gone(DIALOG);
  }
}
