// The accessibility check every end-to-end test calls on the pages and
// dialogs it opens: axe-core (pinned in ui/package.json) run in the page,
// with no critical and no serious violation allowed. Chromium runs it with
// `prefers-contrast: more` emulated; the real shell cannot emulate media, so
// it runs on the default palette, whose known contrast pairs are the only
// exceptions.
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const AXE_SOURCE = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const IMPACTS = ['critical', 'serious', 'moderate', 'minor'];
const FORBIDDEN = new Set(['critical', 'serious']);

/**
 * The default palette's text colours under 4.5:1, lifted only when the
 * system asks for more contrast: by axe rule and the selector of the
 * element that carries the text.
 */
export const DEFAULT_PALETTE_EXCEPTIONS = [
  { rule: 'color-contrast', selector: '.nav-label' },
  { rule: 'color-contrast', selector: '.version' },
  { rule: 'color-contrast', selector: '.breadcrumb > span' },
  { rule: 'color-contrast', selector: 'footer, footer *' },
];

// Runs axe on the document; resolves to its violations, each node marked
// when it is one of the allowed exceptions.
const RUN_AXE = `
  const [exceptions, done] = arguments;
  const allowed = (rule, target) => {
    const element = document.querySelector(target.join(' '));
    return element !== null && exceptions.some((entry) => entry.rule === rule && element.matches(entry.selector));
  };
  window.axe
    .run(document, { resultTypes: ['violations'] })
    .then(({ violations }) =>
      done(
        violations.map(({ id, impact, nodes }) => ({
          id,
          impact,
          nodes: nodes.map(({ target, failureSummary }) => ({
            target: target.join(' '),
            allowed: allowed(id, target),
            summary: failureSummary,
          })),
        })),
      ),
    )
    .catch((failure) => done({ error: String(failure) }));`;

const isChromium = async (driver) => (await driver.getCapabilities()).getBrowserName() === 'chrome';

function setContrastEmulation(driver, value) {
  return driver.sendDevToolsCommand('Emulation.setEmulatedMedia', { features: [{ name: 'prefers-contrast', value }] });
}

/** Counts by impact of the violations' nodes, the allowed exceptions counted apart. */
export function impactCounts(violations) {
  const counts = Object.fromEntries([...IMPACTS, 'allowed'].map((impact) => [impact, 0]));
  for (const { impact, nodes } of violations) {
    for (const node of nodes) counts[node.allowed ? 'allowed' : impact] += 1;
  }
  return counts;
}

/** Keeps each check's counts for the run's report (E2E_ARTIFACTS/axe.jsonl). */
function record(what, engine, counts) {
  const folder = process.env.E2E_ARTIFACTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  appendFileSync(`${folder}/axe.jsonl`, `${JSON.stringify({ engine, what, ...counts })}\n`);
}

/**
 * Runs axe on what the page shows now, named `what` in the failure and the
 * report; fails on any critical or serious violation that is not an
 * allowed exception.
 */
export async function expectAccessible(page, what) {
  const { driver } = page;
  const chromium = await isChromium(driver);
  await driver.executeScript(`if (!window.axe) { ${AXE_SOURCE} }`);
  if (chromium) await setContrastEmulation(driver, 'more');
  let violations;
  try {
    violations = await driver.executeAsyncScript(RUN_AXE, chromium ? [] : DEFAULT_PALETTE_EXCEPTIONS);
  } finally {
    if (chromium) await setContrastEmulation(driver, '');
  }
  assert.ok(Array.isArray(violations), `axe on ${what}: ${violations?.error}`);
  record(what, chromium ? 'chromium' : 'webkit', impactCounts(violations));
  const forbidden = violations
    .filter(({ impact }) => FORBIDDEN.has(impact))
    .flatMap(({ id, impact, nodes }) => nodes.filter((node) => !node.allowed).map((node) => `${impact} ${id} at ${node.target}: ${node.summary}`));
  assert.deepEqual(forbidden, [], `axe on ${what}`);
}
