import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

export const TOAST_MS = 3_500;

/**
 * The frame's toast. Every request sets the text and starts its own timer
 * that empties it, so a second request within 3 500 ms replaces the text and
 * the first timer still clears it. The timers end with the frame.
 */
export function useToast(): [text: string, show: (text: string) => void] {
  const [text, setText] = useState('');
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const running = timers.current;
    return () => {
      for (const timer of running) clearTimeout(timer);
      running.clear();
    };
  }, []);

  const show = useCallback((next: string) => {
    setText(next);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      setText('');
    }, TOAST_MS);
    timers.current.add(timer);
  }, []);

  return [text, show];
}
