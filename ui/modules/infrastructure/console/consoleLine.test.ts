import { describe, expect, it } from 'vitest';
import { parseLine, visibleText, type Run } from './consoleLine';
import { findMatches, matchAt, stepMatch, type Found } from './find';
import { recall, remember, forgetCommands } from './commandHistory';

const looks = (runs: Run[]) => runs.map(({ text, ...look }) => [text, look]);

describe('console line looks', () => {
  it.each<[string, string, Array<[string, Partial<Run>]>]>([
    ['§ colour codes', '§aGreen §lbold§r plain', [['Green ', { colour: 'a' }], ['bold', { colour: 'a', bold: true }], [' plain', {}]]],
    ['a colour code ends bold', '§lbold§cred', [['bold', { bold: true }], ['red', { colour: 'c' }]]],
    ['upper-case § codes', '§Cred', [['red', { colour: 'c' }]]],
    ['ANSI colours and reset', '\u001b[31mred\u001b[0m \u001b[1;92mbright\u001b[m', [['red', { colour: '4' }], [' ', {}], ['bright', { colour: 'a', bold: true }]]],
    ['ANSI default colour keeps bold', '\u001b[1;33mx\u001b[39my', [['x', { colour: '6', bold: true }], ['y', { bold: true }]]],
  ])('%s become runs and leave the visible text', (_case, line, runs) => {
    expect(looks(parseLine(line).runs)).toEqual(runs);
    expect(visibleText(line)).toBe(runs.map(([text]) => text).join(''));
  });

  it.each<[string, 'warn' | 'error' | undefined]>([
    ['[10:00:00] [Server thread/WARN]: Can\'t keep up!', 'warn'],
    ['[10:00:00] [Server thread/ERROR]: Boom', 'error'],
    ['[10:00:00] [main/FATAL]: Gone', 'error'],
    ['[10:00:00] [Server thread/INFO]: WARN in the message', undefined],
  ])('%s has the level %s, with its tag in bold and the text unchanged', (line, level) => {
    const parsed = parseLine(line);
    expect(parsed.level).toBe(level);
    expect(parsed.runs.map((run) => run.text).join('')).toBe(line);
    expect(parsed.runs.filter((run) => run.bold).map((run) => run.text)).toEqual(level ? [line.slice(11, line.indexOf(']:') + 1)] : []);
  });

  it.each<[string, string | undefined]>([
    ['[10:00:00] [Server thread/INFO]: Liv joined the game', 'Liv'],
    ['[10:00:00] [Server thread/INFO]: Odin left the game', 'Odin'],
    ['[10:00:00] [Server thread/INFO]: <Wren_2> anyone up for the nether?', 'Wren_2'],
    ['[10:00:00] [Server thread/INFO]: Liv lost connection: Disconnected', undefined],
    ['[10:00:00] [Server thread/INFO]: [Server] Liv joined the game', undefined],
  ])('%s names the player %s', (line, player) => {
    expect(parseLine(line).runs.filter((run) => run.player).map((run) => [run.text, run.player])).toEqual(player ? [[player, player]] : []);
  });
});

describe('find', () => {
  // The first chunk came in two answers; a match is placed in the chunk's whole visible text.
  const chunks = [{ shown: ['[10:00:00] hello World\n', 'hello again\n'] }, { shown: ['§aHello§r there\n'] }];
  const allOf = (found: Found) => Array.from({ length: found.count }, (_, index) => matchAt(found, index));
  it.each<[string, string, boolean, Array<[number, number, number]> | undefined]>([
    ['plain text, any case, across chunks, in the visible text', 'hello', false, [[0, 11, 16], [0, 23, 28], [1, 0, 5]]],
    ['plain text is not a pattern', 'o.', false, []],
    ['a regular expression', '^hello \\w+', true, [[0, 23, 34], [1, 0, 11]]],
    ['a pattern that does not compile', '(', true, undefined],
    ['nothing for an empty query', '', false, []],
  ])('%s', (_case, query, regex, found) => {
    const matches = findMatches(chunks, query, regex);
    expect(matches && allOf(matches).map((match) => [match?.chunk, match?.start, match?.end])).toEqual(found);
  });

  it('searches a chunk again only for another pattern, or once it changed', () => {
    const first = findMatches(chunks, 'hello', false)!;
    const joined = [chunks[0], { shown: [...chunks[1].shown, 'hello at last\n'] }];
    const again = findMatches(joined, 'hello', false)!;
    expect(again.spans[0]).toBe(first.spans[0]);
    expect([again.count, matchAt(again, 3)]).toEqual([4, { chunk: 1, start: 12, end: 17 }]);
    expect(findMatches(joined, 'again', false)!.count).toBe(1);
    expect(matchAt(again, 4)).toBeUndefined();
  });

  it.each<[number, number, 1 | -1, number]>([
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [0, 0, 1, 0],
  ])('from %i of %i a step of %i goes to %i', (current, count, direction, next) => {
    expect(stepMatch(current, count, direction)).toBe(next);
  });
});

describe('command history', () => {
  it('keeps the last 50 commands of each instance apart', () => {
    forgetCommands();
    for (let index = 1; index <= 52; index += 1) remember('a', `say ${index}`);
    remember('b', 'list');
    let place = { at: undefined as number | undefined, draft: '' };
    const seen: string[] = [];
    for (;;) {
      const step = recall('a', place, -1);
      if (step === undefined) break;
      seen.push(step.text);
      place = { ...place, at: step.at };
    }
    expect(seen).toHaveLength(50);
    expect([seen[0], seen.at(-1)]).toEqual(['say 52', 'say 3']);
    expect(recall('b', { at: undefined, draft: 'x' }, -1)?.text).toBe('list');
    expect(recall('b', { at: undefined, draft: 'x' }, 1)).toBeUndefined();
  });
});
