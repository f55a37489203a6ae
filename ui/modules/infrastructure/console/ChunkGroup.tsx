// The output's blocks in groups by key, so that a tick compares a few groups
// and draws in the last one only, however many lines are held.
import { memoized } from '../../../core/services';
import { ChunkBlock } from './ChunkBlock';
import type { Match } from './find';
import type { Chunk } from './heldOutput';

/** Chunks whose keys fall in the same run of this many are drawn as one group. */
const GROUP_KEYS = 16;

interface Group {
  key: number;
  /** The index of its first chunk in the held output. */
  first: number;
  chunks: Chunk[];
}

/** The chunks in groups; keys rise along the chunks, so each group is one run of them. */
export function groupsOf(chunks: Chunk[]): Group[] {
  const groups: Group[] = [];
  chunks.forEach((chunk, index) => {
    const key = Math.floor(chunk.key / GROUP_KEYS);
    const last = groups.at(-1);
    if (last?.key === key) last.chunks.push(chunk);
    else groups.push({ key, first: index, chunks: [chunk] });
  });
  return groups;
}

interface GroupProps {
  chunks: Chunk[];
  /** The current find match, with the index of its chunk in the group. */
  mark: Match | undefined;
  onPlayer: (name: string) => void;
}

const sameGroup = (before: GroupProps, after: GroupProps): boolean =>
  before.onPlayer === after.onPlayer &&
  before.mark?.chunk === after.mark?.chunk &&
  before.mark?.start === after.mark?.start &&
  before.mark?.end === after.mark?.end &&
  before.chunks.length === after.chunks.length &&
  before.chunks.every((chunk, index) => chunk === after.chunks[index]);

export const ChunkGroup = memoized(
  ({ chunks, mark, onPlayer }: GroupProps) => (
    <>
      {chunks.map((chunk, index) => (
        <ChunkBlock
          key={chunk.key}
          pieces={chunk.shown}
          onPlayer={onPlayer}
          markStart={mark?.chunk === index ? mark.start : undefined}
          markEnd={mark?.chunk === index ? mark.end : undefined}
        />
      ))}
    </>
  ),
  sameGroup,
);
