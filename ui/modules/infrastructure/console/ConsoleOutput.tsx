// The console's output area: one block a chunk of lines, each drawn once, so
// that new output adds a block instead of drawing the whole text again. It
// follows the bottom while following is on, and keeps the lines in view where
// they were when earlier output is put in front.
import { useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { useOpenPlayer } from '../../../core/services';
import { ChunkBlock } from './ChunkBlock';
import { ChunkGroup, groupsOf } from './ChunkGroup';
import type { Match } from './find';
import type { Chunk } from './heldOutput';

/** More than this many pixels of content below the view turn following off. */
const FOLLOW_SLACK_PX = 32;

interface Props {
  /** The held output; none while no window with a stream is held. */
  chunks: Chunk[] | undefined;
  preview: string;
  waiting: string;
  follow: boolean;
  onFollowOff: () => void;
  /** The scroll height remembered before earlier output was put in front. */
  anchor: { height: number } | undefined;
  onAnchored: () => void;
  /** Set to read the area's scroll height. */
  height: { current: () => number };
  /** The current find match, brought into view. */
  mark: Match | undefined;
}

export function ConsoleOutput({ chunks, preview, waiting, follow, onFollowOff, anchor, onAnchored, height, mark }: Props) {
  const area = useRef<HTMLDivElement>(null);
  // One callback for the life of the view, so that no block is drawn again for it.
  const openPlayer = useOpenPlayer();
  const latestOpen = useRef(openPlayer);
  latestOpen.current = openPlayer;
  const [onPlayer] = useState(() => (name: string) => latestOpen.current(name));
  height.current = () => area.current?.scrollHeight ?? 0;
  const previewPieces = useMemo(() => [preview], [preview]);
  const empty = chunks === undefined ? preview === '' : chunks.length === 0;
  // The match's place, which stays the same while output joins or leaves around it.
  const markedAt = mark && `${chunks?.[mark.chunk]?.key}:${mark.start}:${mark.end}`;

  useLayoutEffect(() => {
    const element = area.current;
    if (element === null) return;
    if (anchor !== undefined) {
      element.scrollTop += element.scrollHeight - anchor.height;
      onAnchored();
    } else if (follow) {
      element.scrollTop = element.scrollHeight;
    }
  }, [chunks, preview, follow, anchor]);

  useLayoutEffect(() => {
    area.current?.querySelector('mark')?.scrollIntoView?.({ block: 'center' });
  }, [markedAt]);

  const onScroll = () => {
    const element = area.current;
    if (element !== null && element.scrollHeight - element.scrollTop - element.clientHeight > FOLLOW_SLACK_PX) onFollowOff();
  };

  return (
    <div
      ref={area}
      class="infra-lines infra-live-lines"
      role="log"
      aria-label="Minecraft console output"
      aria-live="off"
      tabIndex={0}
      onScroll={onScroll}
    >
      {empty ? (
        <span class="infra-console-waiting">{waiting}</span>
      ) : chunks === undefined ? (
        <ChunkBlock pieces={previewPieces} onPlayer={onPlayer} />
      ) : (
        groupsOf(chunks).map(({ key, first, chunks: inGroup }) => {
          const marked = mark !== undefined && mark.chunk >= first && mark.chunk < first + inGroup.length;
          return <ChunkGroup key={key} chunks={inGroup} onPlayer={onPlayer} mark={marked ? { ...mark, chunk: mark.chunk - first } : undefined} />;
        })
      )}
    </div>
  );
}
