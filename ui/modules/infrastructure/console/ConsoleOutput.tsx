// The console's output area: one block a chunk of lines, each drawn once, so
// that new output adds a block instead of drawing the whole text again. It
// follows the bottom while following is on, and keeps the lines in view where
// they were when earlier output is put in front.
import { memo } from 'preact/compat';
import { useLayoutEffect, useRef } from 'preact/hooks';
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
}

const ChunkBlock = memo(({ text }: { text: string }) => <div class="infra-console-chunk">{text}</div>);

export function ConsoleOutput({ chunks, preview, waiting, follow, onFollowOff, anchor, onAnchored, height }: Props) {
  const area = useRef<HTMLDivElement>(null);
  height.current = () => area.current?.scrollHeight ?? 0;
  const empty = chunks === undefined ? preview === '' : chunks.every((chunk) => chunk.shown === '');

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
        <ChunkBlock text={preview} />
      ) : (
        chunks.map((chunk) => <ChunkBlock key={chunk.key} text={chunk.shown} />)
      )}
    </div>
  );
}
