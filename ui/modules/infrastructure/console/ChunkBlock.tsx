// One block of console lines, drawn as the pieces that joined it: a piece
// once drawn is kept as it is, so output joining the block draws only itself.
// Plain lines stay one text; a line with colours, a level tag, a player's
// name or the current find match is drawn in parts.
import type { ComponentChild } from 'preact';
import { memoized } from '../../../core/services';
import { isPlain, parseLine, styleRange, visibleText, type Run } from './consoleLine';

interface Mark {
  /** The current find match in the text, from and to. */
  markStart?: number;
  markEnd?: number;
}

interface Props extends Mark {
  pieces: readonly string[];
  onPlayer: (name: string) => void;
}

// A run is drawn in as few elements as its look needs: the output holds many lines.
function runView(run: Run, onPlayer: (name: string) => void): ComponentChild {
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
  return run.mark ? <mark>{view}</mark> : view;
}

interface PieceProps extends Mark {
  text: string;
  onPlayer: Props['onPlayer'];
}

const Piece = memoized(function pieceView({ text, markStart = -1, markEnd = -1, onPlayer }: PieceProps) {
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
          {shown.map((run) => runView(run, onPlayer))}
        </span>,
      );
    }
    offset += length;
  }
  parts.push(plain);
  return <div>{parts}</div>;
});

export const ChunkBlock = memoized(function blockView({ pieces, markStart, markEnd, onPlayer }: Props) {
  // Only the block with the match measures its pieces, to hand each its part of the match.
  let offset = 0;
  return (
    <div class="infra-console-chunk">
      {pieces.map((text, index) => {
        const from = offset;
        if (markStart !== undefined) offset += visibleText(text).length;
        const inPiece = markStart !== undefined && markEnd !== undefined && markEnd > from && markStart < offset;
        return (
          <Piece
            key={index}
            text={text}
            onPlayer={onPlayer}
            markStart={inPiece ? markStart - from : undefined}
            markEnd={inPiece ? markEnd - from : undefined}
          />
        );
      })}
    </div>
  );
});
