// Debian's Chromium through Debian's chromedriver, headless, with a fresh
// profile. Both paths are given, so Selenium never looks for (or fetches)
// a browser or driver of its own.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { Builder, chrome, webdriver } from './selenium.mjs';

/** Resolves to `{ driver, quit() }`; the window has the shell's size. */
export async function startChromium({ binary = '/usr/bin/chromium', chromedriver = '/usr/bin/chromedriver' } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tessaron-chromium-'));
  const options = new chrome.Options()
    .setChromeBinaryPath(binary)
    .addArguments(
      '--headless=new',
      '--window-size=1440,900',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--no-first-run',
      '--disable-sync',
      `--user-data-dir=${profile}`,
    );
  if (process.env.E2E_DOWNLOAD_DIR) {
    options.setUserPreferences({ 'download.default_directory': process.env.E2E_DOWNLOAD_DIR, 'download.prompt_for_download': false });
  }
  // The page's console, for `driver.manage().logs().get('browser')`.
  const logs = new webdriver.logging.Preferences();
  logs.setLevel(webdriver.logging.Type.BROWSER, webdriver.logging.Level.ALL);
  options.setLoggingPrefs(logs);
  // Chromium's sandbox cannot start as root (CI containers); elsewhere keep it.
  if (process.getuid?.() === 0) options.addArguments('--no-sandbox');
  const service = new chrome.ServiceBuilder(chromedriver);
  let driver;
  try {
    driver = await new Builder().forBrowser('chrome').setChromeOptions(options).setChromeService(service).build();
  } catch (failure) {
    rmSync(profile, { recursive: true, force: true });
    throw failure;
  }
  return {
    driver,
    quit: async () => {
      await driver.quit().catch(() => {});
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
