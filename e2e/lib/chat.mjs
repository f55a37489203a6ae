// The chat page as a user sees it: `await chat.open()`, `await chat.send('hi')`,
// `await chat.act('hi', 'Heart reaction')`, `await chat.moderate('hi', 'spam')`.
import { Key } from './selenium.mjs';
import { Page } from './page.mjs';

const FIELD = '.server-chat-input textarea';
export const DIALOG = 'dialog.server-chat-moderation';

// The article of the last message whose text is arguments[0].
const MESSAGE = `
  const rows = [...document.querySelectorAll('.server-chat-message')];
  return rows.reverse().find((row) => row.querySelector('.server-chat-text')?.textContent === arguments[0]) ?? null;`;

// Records, from now on, when each message text first appears in the feed (ms since 1970).
const WATCH_ARRIVALS = `
  window.__chatArrivals = {};
  const note = () => {
    for (const text of document.querySelectorAll('.server-chat-text')) {
      window.__chatArrivals[text.textContent] ??= Date.now();
    }
  };
  note();
  window.__chatObserver?.disconnect();
  window.__chatObserver = new MutationObserver(note);
  window.__chatObserver.observe(document.querySelector('.server-chat-feed'), { childList: true, subtree: true, characterData: true });`;

// Types arguments[0] into the composer as input events would, then presses
// Enter; resolves to the time just before the Enter (ms since 1970).
const SEND_NOW = `
  const field = document.querySelector('${FIELD}');
  Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(field, arguments[0]);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  const sentAt = Date.now();
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
  return sentAt;`;

export const chatUi = (driver) => new ChatUi(driver);

class ChatUi extends Page {
  /** Presses the top bar's "Open chat" and waits for the first read. */
  async open() {
    await (await this.find('.topbar button[aria-label="Open chat"]')).click();
    await this.waitForText('.server-chat-status', 'Live');
  }

  field() {
    return this.find(FIELD);
  }

  /** Types the message and sends it with Enter, as a user does. */
  async send(text) {
    const field = await this.field();
    await field.sendKeys(text, Key.ENTER);
  }

  /** The texts of the feed's messages, oldest first. */
  messages() {
    return this.texts('.server-chat-text');
  }

  /** Waits for a message with this text; resolves to its article. */
  async message(text, { timeoutMs } = {}) {
    await this.find('.server-chat-text', { text, timeoutMs });
    return this.run(MESSAGE, text);
  }

  /** Presses the button named `label` on the message with this text. */
  async act(text, label) {
    const row = await this.message(text);
    const button = await this.find(`button[aria-label="${label}"]`, { within: row });
    await button.click();
  }

  /** What a message shows: `{ hearts, hearted, deleted, quote }`. */
  async look(text) {
    return this.run(
      `const row = (() => { ${MESSAGE} })();
       const heart = row.querySelector('.server-chat-heart');
       return {
         hearts: heart ? (row.querySelector('.server-chat-heart-count')?.textContent ?? '') : null,
         hearted: heart ? heart.getAttribute('aria-pressed') === 'true' : null,
         deleted: row.classList.contains('deleted'),
         quote: row.querySelector('.server-chat-quote')?.textContent.replace(/\\s+/g, ' ').trim() ?? null,
       };`,
      text,
    );
  }

  /** Opens the moderation dialog on the message, gives the reason and confirms. */
  async moderate(text, reason, label = 'Delete message') {
    await this.act(text, label);
    const field = await this.find(`${DIALOG} #chat-moderation-reason`);
    await field.sendKeys(reason);
    await this.press(label, { within: DIALOG });
    await this.gone(DIALOG);
  }

  /** Starts noting when each message first shows in this page. */
  watchArrivals() {
    return this.run(WATCH_ARRIVALS);
  }

  /** When the text showed, by this page's clock; undefined while it has not. */
  arrivalOf(text) {
    return this.run('return window.__chatArrivals?.[arguments[0]];', text);
  }

  /** Sends at once, without WebDriver's typing in between; resolves to the page's time of the send. */
  sendNow(text) {
    return this.run(SEND_NOW, text);
  }
}
