// Answers a hostile or broken backend could send, for the property tests:
// JSON of any shape, and answers shaped like the real ones whose every field
// may be any JSON instead. Runs are seeded, so a failure repeats; set
// TESSARON_PROPERTY_SEED to try other shapes.
import { render } from '@testing-library/preact';
import fc from 'fast-check';
import type { ComponentChild } from 'preact';
import { expect, vi } from 'vitest';

export const PROPERTY_SEED = Number(process.env.TESSARON_PROPERTY_SEED ?? 1_021_843);

/** A property's time limit: a few seconds alone, more while every test file runs side by side. */
export const PROPERTY_TIME_LIMIT_MS = 30_000;

/** Texts that would become elements if a view ever put a text into the page as markup. */
const MARKUP = [
  '<img src=x onerror=alert(1)>',
  '<script>alert(1)</script>',
  '"><x-injected onload=alert(1)></x-injected>',
  '<iframe src="javascript:alert(1)"></iframe>',
  '{{constructor.constructor("alert(1)")()}}',
];
/** The elements those texts would make; the views draw none of them. */
export const INJECTED = 'img, script, iframe, x-injected, [onerror], [onload]';

/** Keys that trip code which treats an answer object as a plain one (`String(value)`, `in`). */
const TRICKY_KEYS = ['toString', 'valueOf', '__proto__', 'constructor', 'hasOwnProperty', 'length'];

const text = fc.oneof(
  { weight: 4, arbitrary: fc.string({ maxLength: 12 }) },
  { weight: 2, arbitrary: fc.constantFrom(...MARKUP) },
  { weight: 1, arbitrary: fc.string({ unit: 'grapheme', minLength: 500, maxLength: 2_000 }) },
  { weight: 1, arbitrary: fc.constantFrom('BAN', 'MUTE', 'WARN', 'NOTE', 'online', 'offline', 'en-GB', '2024-03-05T14:07:09Z', '') },
);

const number = fc.oneof(
  fc.integer(),
  fc.double({ noNaN: true, noDefaultInfinity: true }),
  fc.constantFrom(0, -1, 1e21, -1e21, Number.MAX_VALUE, -Number.MAX_VALUE, Number.MAX_SAFE_INTEGER + 2, 8.64e15 + 1, Date.now()),
);

const key = fc.oneof(fc.string({ maxLength: 8 }), fc.constantFrom(...TRICKY_KEYS));

/** Any JSON value: texts, numbers, flags, null, and lists and objects nested up to five deep. */
export const anyJson: fc.Arbitrary<unknown> = fc.letrec<{ value: unknown }>((tie) => ({
  value: fc.oneof(
    { depthSize: 'small', maxDepth: 5 },
    text,
    number,
    fc.boolean(),
    fc.constant(null),
    fc.array(tie('value'), { maxLength: 4 }),
    fc.dictionary(key, tie('value'), { maxKeys: 4 }),
  ),
})).value;

/**
 * An object shaped like `fields`, each field present or absent and either a
 * plausible value or any JSON; or, now and then, any JSON in its place.
 */
export function shaped(fields: Record<string, fc.Arbitrary<unknown>>): fc.Arbitrary<unknown> {
  const loose = Object.fromEntries(Object.entries(fields).map(([name, plausible]) => [name, fc.oneof(plausible, anyJson)]));
  return fc.oneof({ weight: 6, arbitrary: fc.record(loose, { requiredKeys: [] }) }, { weight: 1, arbitrary: anyJson });
}

/** A list of up to `maxLength` entries, or any JSON in its place. */
export const listOfShapes = (entry: fc.Arbitrary<unknown>, maxLength = 4) =>
  fc.oneof({ weight: 4, arbitrary: fc.array(entry, { maxLength }) }, { weight: 1, arbitrary: anyJson });

export const plausible = { text, number, time: fc.oneof(number, fc.constant(null)), flag: fc.boolean() };

/** The answer as the fake backend would send it: JSON in, JSON out. */
export const asSent = (value: unknown): unknown => JSON.parse(JSON.stringify(value) ?? 'null');

/** Answers shaped like `fields` (see `shaped`), as sent. */
export const answerShaped = (fields: Record<string, fc.Arbitrary<unknown>>): fc.Arbitrary<unknown> => shaped(fields).map(asSent);

/**
 * Checks `property` over `numRuns` shapes with the fixed seed and prints the
 * seed, the runs and the time they took, so a failure can be repeated.
 */
export async function checkShapes<T>(
  name: string,
  shapes: fc.Arbitrary<T>,
  check: (shape: T) => void | Promise<void>,
  numRuns = 2_500,
): Promise<void> {
  // Real time: the views' tests fake the clocks.
  const started = vi.getRealSystemTime();
  await fc.assert(
    fc.asyncProperty(shapes, async (shape) => {
      await check(shape);
    }),
    { seed: PROPERTY_SEED, numRuns },
  );
  const seconds = ((vi.getRealSystemTime() - started) / 1_000).toFixed(2);
  console.info(`${name}: ${numRuns} shapes, seed ${PROPERTY_SEED}, ${seconds} s`);
}

/** A reader either reads the answer or fails with its own plain `Error`, never a crash of another kind. */
export function readsOrRefuses<T>(read: () => T): T | undefined {
  try {
    return read();
  } catch (failure) {
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).constructor).toBe(Error);
    return undefined;
  }
}

/** Nothing of a sent text has become an element of the page. */
export function expectNoInjectedMarkup(root: ParentNode = document): void {
  expect(root.querySelector(INJECTED)).toBeNull();
}

/**
 * The property of a reader and the view it feeds: every answer is read or
 * refused (`readsOrRefuses`), and the view drawn from what was read (undefined
 * when refused) draws without throwing and without markup; `inspect` adds the
 * test's own expectations on what is drawn.
 */
export async function checkDrawnAnswers<T>(
  name: string,
  answers: fc.Arbitrary<unknown>,
  read: (sent: unknown) => T,
  draw: (reading: T | undefined) => ComponentChild,
  inspect: (reading: T | undefined) => void = () => undefined,
  numRuns?: number,
): Promise<void> {
  const view = render(draw(undefined));
  try {
    await checkShapes(
      name,
      answers,
      (sent) => {
        const reading = readsOrRefuses(() => read(sent));
        view.rerender(draw(reading));
        inspect(reading);
        expectNoInjectedMarkup();
      },
      numRuns,
    );
  } finally {
    view.unmount();
  }
}
