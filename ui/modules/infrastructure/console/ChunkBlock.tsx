// One block of console lines. Plain lines stay one text; a line with colours,
// a level tag, a player's name or the current find match is drawn in pieces.
import type { ComponentChild } from 'preact';
import { memoized } from '../../../core/services';
import { isPlain, parseLine, styleRange, visibleText, type Run } from './consoleLine';

interface Props {
  text: string;
  /** The current find match in the block's visible text, from and to. */
  markStart?: number;
  markEnd?: number;
  onPlayer: (name: string) => void;
}

function runView(run: Run, key: number, onPlayer: (name: string) => void): ComponentChild {
  let view: ComponentChild = run.text;
  if (run.bold) view = <b>{view}</b>;
  if (run.colour !== undefined) view = <span class={`infra-mc-${run.colour}`}>{view}</span>;
  if (run.player !== undefined) {
    const name = run.player;
    view = (
      <button type="button" class="infra-console-player" title={`Open ${name} in Players`} onClick={() => onPlayer(name)}>
        {view}
      </button>
    );
  }
  if (run.mark) view = <mark>{view}</mark>;
  return <span key={key}>{view}</span>;
}

function blockView({ text, markStart = -1, markEnd = -1, onPlayer }: Props) {
  const parts: ComponentChild[] = [];
  let plain = '';
  let offset = 0;
  for (const [index, line] of text.split('\n').entries()) {
    const feed = index === 0 ? '' : '\n';
    const length = visibleText(line).length;
    const marked = markEnd > offset + feed.length && markStart < offset + feed.length + length;
    offset += feed.length;
    if (isPlain(line) && !marked) {
      plain += feed + line;
    } else {
      parts.push(plain + feed);
      plain = '';
      const { level, runs } = parseLine(line);
      const shown = marked ? styleRange(runs, markStart - offset, markEnd - offset, { mark: true }) : runs;
      parts.push(
        <span key={index} class={level ? `infra-console-${level}` : undefined}>
          {shown.map((run, at) => runView(run, at, onPlayer))}
        </span>,
      );
    }
    offset += length;
  }
  parts.push(plain);
  return <div class="infra-console-chunk">{parts}</div>;
}

/** A block is drawn again only when one of its props changes: a long output
 *  holds many blocks and most stay as they are. */
export const ChunkBlock = memoized(blockView);
