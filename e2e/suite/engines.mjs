// The two engines the suite runs on: Chromium started here, the real shell
// through the shell tests' own launch helpers.
import { startChromium } from '../lib/chromium.mjs';
import { startDisplay as startXvfb } from '../lib/display.mjs';
import { startShellSession } from '../lib/shell_session.mjs';

export const engine = () => process.env.E2E_ENGINE;

/** The virtual X display the shell runs on (webkit only): `{ name, env, stop() }`. */
export const startDisplay = () => startXvfb();

/** A browser session showing the console's sign-in view: `{ driver, quit() }`. */
export async function openBrowser() {
  if (engine() === 'webkit') {
    return startShellSession({ binary: process.env.TESSARON_AUTOMATION_SHELL, env: process.env });
  }
  const browser = await startChromium();
  try {
    await browser.driver.get(process.env.E2E_PAGE_URL);
  } catch (failure) {
    await browser.quit();
    throw failure;
  }
  return browser;
}
