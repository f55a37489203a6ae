// A WebDriver session on the real shell: WebKitWebDriver starts the
// automation build with --automation and drives its one window.
import { createServer } from 'node:net';
import { poll, start, stop } from './processes.mjs';
import { Builder } from './selenium.mjs';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function driverReady(url) {
  try {
    const answer = await fetch(`${url}/status`);
    return answer.ok && (await answer.json()).value?.ready;
  } catch {
    return false;
  }
}

/**
 * Resolves to `{ driver, log(), quit() }` on the window of `binary`
 * (tessaron-automation) shown on the display of `env`.
 */
export async function startShellSession({ binary, env, name = 'TESSARON' }) {
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const webDriver = start('WebKitWebDriver', [`--port=${port}`], { env });
  await poll(() => driverReady(url), { what: 'WebKitWebDriver' }).catch((error) => {
    throw new Error(`${error.message}: ${webDriver.stderrText}`);
  });
  let driver;
  try {
    driver = await new Builder()
      .usingServer(url)
      .withCapabilities({ browserName: name, 'webkitgtk:browserOptions': { binary, args: ['--automation'] } })
      .build();
  } catch (error) {
    await stop(webDriver);
    throw new Error(`no session on ${binary}: ${error.message}\n${webDriver.stderrText}`);
  }
  return {
    driver,
    // What the driver and the shell it started wrote to standard error.
    log: () => webDriver.stderrText,
    async quit() {
      await driver.quit().catch(() => {});
      await stop(webDriver);
    },
  };
}
