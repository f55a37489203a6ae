// The writers' avatars, held as object URLs. They are fetched only when the
// set of avatar ids changes, four at a time in sorted order; a change
// abandons the fetching, releases every image held and starts afresh.
import { useEffect, useState } from 'preact/hooks';
import { loadAvatar, type ChatMessage } from './chatApi';

export const AVATAR_DOWNLOADS = 4;

/** The distinct non-empty avatar ids, sorted and joined with ",". */
export const avatarKey = (messages: readonly ChatMessage[]): string =>
  [...new Set(messages.map((message) => message.avatarId).filter((id) => id !== ''))].sort().join(',');

export function useAvatars(token: string, messages: readonly ChatMessage[]): ReadonlyMap<string, string> {
  const key = avatarKey(messages);
  const [images, setImages] = useState<ReadonlyMap<string, string>>(new Map());

  useEffect(() => {
    setImages(new Map());
    if (key === '') return;
    const controller = new AbortController();
    const held: string[] = [];
    const waiting = key.split(',');
    const download = async () => {
      for (let id = waiting.shift(); id !== undefined; id = waiting.shift()) {
        const image = await loadAvatar(token, id, controller.signal).catch(() => undefined);
        if (controller.signal.aborted) return;
        if (!image) continue;
        const url = URL.createObjectURL(image);
        held.push(url);
        const arrived = id;
        setImages((before) => new Map(before).set(arrived, url));
      }
    };
    for (let i = 0; i < Math.min(AVATAR_DOWNLOADS, waiting.length); i += 1) void download();
    return () => {
      controller.abort();
      for (const url of held) URL.revokeObjectURL(url);
    };
  }, [key, token]);

  return images;
}
