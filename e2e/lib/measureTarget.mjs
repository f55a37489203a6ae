// What a hand-run measurement in Chromium starts: the devserver binary, the
// page built for Chromium and the devserver port that page talks to, all
// from BUILD_DIR (configured with -DTESSARON_AUTOMATION=ON, whose
// e2e-engines.json names the page and the port). TESSARON_DEVSERVER,
// TESSARON_DIST_E2E and E2E_DEVSERVER_PORT override the three.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

export function chromiumTarget(build) {
  const { chromium } = JSON.parse(readFileSync(join(build, 'e2e-engines.json'), 'utf8'));
  return {
    devserverBinary: process.env.TESSARON_DEVSERVER ?? join(build, 'devserver', 'tessaron-devserver'),
    page: process.env.TESSARON_DIST_E2E ?? chromium.page,
    port: Number(process.env.E2E_DEVSERVER_PORT ?? chromium.port),
  };
}
