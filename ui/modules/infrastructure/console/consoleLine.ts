// What a console line shows beyond its text: Minecraft's § colour codes and
// ANSI colour sequences turned into colours (and taken out of the visible
// text), the level tag of a warning or an error in bold with the line's
// colour, and the player's name in a join, leave or chat line.

/** A piece of a line's visible text with its look. */
export interface Run {
  text: string;
  /** One of Minecraft's sixteen colour codes, 0–9 and a–f. */
  colour?: string;
  bold?: boolean;
  /** The player this text names. */
  player?: string;
  /** The current find match. */
  mark?: boolean;
}

export interface ConsoleLine {
  level?: 'warn' | 'error';
  runs: Run[];
}

const CODES = /§([0-9a-fk-or])|\u001b\[([0-9;]*)m/gi;
// ANSI's eight colours and their bright forms as Minecraft's codes.
const ANSI_COLOURS = '04261537';
const ANSI_BRIGHT = '8cae9dbf';
const LEVEL_TAG = /^(\[[^\]]*\] )(\[[^\]]+\/(WARN|ERROR|FATAL)\])/;
const MESSAGE = ']: ';
const PLAYER_LINE = /^(?:<([A-Za-z0-9_]{1,16})> |([A-Za-z0-9_]{1,16}) (?:joined|left) the game$)/;

/** True when the line carries anything beyond plain text. */
export const isPlain = (line: string): boolean =>
  !line.includes('§') && !line.includes('\u001b') && !LEVEL_TAG.test(line) && !PLAYER_LINE.test(messageOf(line));

function messageOf(line: string): string {
  const at = line.indexOf(MESSAGE);
  return at < 0 ? '' : line.slice(at + MESSAGE.length);
}

/** The line's text without its colour codes, in runs of one look each. */
export function colourRuns(line: string): Run[] {
  const runs: Run[] = [];
  let look: Omit<Run, 'text'> = {};
  let from = 0;
  const push = (text: string) => {
    if (text !== '') runs.push({ text, ...look });
  };
  for (const code of line.matchAll(CODES)) {
    push(line.slice(from, code.index));
    from = code.index + code[0].length;
    if (code[1] !== undefined) look = minecraftCode(look, code[1].toLowerCase());
    else look = ansiCodes(look, code[2]);
  }
  push(line.slice(from));
  return runs;
}

function minecraftCode(look: Omit<Run, 'text'>, code: string): Omit<Run, 'text'> {
  if (/[0-9a-f]/.test(code)) return { colour: code };
  if (code === 'r') return {};
  return code === 'l' ? { ...look, bold: true } : look;
}

function ansiCodes(look: Omit<Run, 'text'>, parameters: string): Omit<Run, 'text'> {
  let next = look;
  for (const parameter of (parameters === '' ? '0' : parameters).split(';').map(Number)) {
    if (parameter === 0) next = {};
    else if (parameter === 1) next = { ...next, bold: true };
    else if (parameter === 22) next = { ...next, bold: undefined };
    else if (parameter === 39) next = { ...next, colour: undefined };
    else if (parameter >= 30 && parameter <= 37) next = { ...next, colour: ANSI_COLOURS[parameter - 30] };
    else if (parameter >= 90 && parameter <= 97) next = { ...next, colour: ANSI_BRIGHT[parameter - 90] };
  }
  return next;
}

/** Gives the visible text from `start` to `end` the look `extra`, splitting runs where needed. */
export function styleRange(runs: Run[], start: number, end: number, extra: Partial<Run>): Run[] {
  const styled: Run[] = [];
  let offset = 0;
  for (const run of runs) {
    const [from, to] = [offset, offset + run.text.length];
    offset = to;
    const cuts = [from, Math.min(Math.max(start, from), to), Math.min(Math.max(end, from), to), to];
    for (let piece = 0; piece < 3; piece += 1) {
      const text = run.text.slice(cuts[piece] - from, cuts[piece + 1] - from);
      if (text !== '') styled.push(piece === 1 ? { ...run, ...extra, text } : { ...run, text });
    }
  }
  return styled;
}

export function parseLine(line: string): ConsoleLine {
  let runs = colourRuns(line);
  const visible = runs.map((run) => run.text).join('');
  const tag = LEVEL_TAG.exec(visible);
  const level = tag === null ? undefined : tag[3] === 'WARN' ? 'warn' : 'error';
  if (tag !== null) runs = styleRange(runs, tag[1].length, tag[1].length + tag[2].length, { bold: true });
  const messageAt = visible.indexOf(MESSAGE);
  const player = messageAt < 0 ? null : PLAYER_LINE.exec(visible.slice(messageAt + MESSAGE.length));
  if (player !== null) {
    const name = player[1] ?? player[2];
    const start = messageAt + MESSAGE.length + (player[1] !== undefined ? 1 : 0);
    runs = styleRange(runs, start, start + name.length, { player: name });
  }
  return { level, runs };
}

/** The text a reader sees: the line without its colour codes. */
export const visibleText = (text: string): string => text.replace(CODES, '');
