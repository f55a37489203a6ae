// The Releases and News pages as an administrator and an editor use them.
import { Page } from './page.mjs';

export const publishingUi = (driver) => new PublishingUi(driver);

class PublishingUi extends Page {
  /** A field of the release form by its label. */
  async releaseField(label) {
    if (label === 'Notification') return this.find('#rel-notification');
    const wrapper = await this.find('.rel-fields label', { text: label, partial: true });
    return wrapper.findElement({ css: 'input, textarea, select' });
  }

  /** Fills the release form's text fields and picks a mode by its label. */
  async fillRelease(fields, modeLabel) {
    for (const [label, text] of Object.entries(fields)) await this.type(await this.releaseField(label), text);
    // The choice lies below the fold in a scrolling column, where WebKit's driver cannot reach an option: picked as a user's pick would be, with its change event.
    const option = await this.find('.rel-fields option', { text: modeLabel });
    await this.run('const select = arguments[0].closest("select"); select.value = arguments[0].value; select.dispatchEvent(new Event("change", { bubbles: true }));', option);
  }

  /** Waits for the release notice to read `text`. */
  releaseNotice(text, options) {
    return this.find('.rel-notice', { text, ...options });
  }

  /** The titles of the News cards. */
  articleTitles() {
    return this.texts('article.news-card h2');
  }

  /** The card of the article titled `title`. */
  async card(title, options) {
    const heading = await this.find('article.news-card h2', { text: title, ...options });
    return this.run('return arguments[0].closest("article");', heading);
  }

  /** Writes an article in the open editor, with a picture file when given, and saves it. */
  async writeArticle({ title, body, status, picture }) {
    const editor = await this.find('form.news-editor');
    await this.type(await editor.findElement({ css: 'input[aria-label="Title"]' }), title);
    await this.type(await editor.findElement({ css: 'textarea' }), body);
    await (await this.find('form.news-editor option', { text: status })).click();
    if (picture) {
      await (await editor.findElement({ css: 'input[type="file"]' })).sendKeys(picture);
      await this.find('form.news-editor img[alt="Preview"]');
    }
  }
}
