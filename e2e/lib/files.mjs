// The file manager and the host view as an operator uses them: rows of a
// table by their first cell, the operation form, the picker and the icon
// buttons named by a verb and an entry's name.
import { Page } from './page.mjs';

export const filesUi = (driver) => new FilesUi(driver);

class FilesUi extends Page {
  /** The row of `.infra-file-table` whose first cell reads `name`. */
  async row(name) {
    await this.find('.infra-file-table td', { text: name, timeoutMs: 15_000 });
    return this.run(
      `return [...document.querySelectorAll('.infra-file-table tbody tr')].find((row) => row.cells[0].textContent.trim() === arguments[0]);`,
      name,
    );
  }

  /** Presses the icon button whose accessible name is `label`. */
  async pressNamed(label) {
    await (await this.find(`button[aria-label="${label}"]`)).click();
  }

  /** Types into the operation form's field and submits it with `submit`. */
  async submitForm(text, submit) {
    if (text !== null) await this.type(await this.find('.infra-file-form input'), text);
    await this.press(submit, { within: '.infra-file-form' });
  }

  /** The operation form's field as it was prefilled. */
  async formText() {
    return this.value(await this.find('.infra-file-form input'));
  }

  /** Hands `path` to the upload picker, as choosing it in the system's dialog would. */
  async upload(path) {
    const picker = await this.run(`const input = document.querySelector('.infra-files input[type=file]'); input.hidden = false; return input;`);
    await picker.sendKeys(path);
  }

  waitForStatus(text, options) {
    return this.waitForText('.infra-files [role=status]', text, options);
  }
}
