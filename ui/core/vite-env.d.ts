/// <reference types="vite/client" />
interface ImportMetaEnv {
  readonly VITE_VELMORA_API_URL?: string;
  /** "1" in the end-to-end build only. */
  readonly VITE_TESSARON_TEST_HOOKS?: string;
}

interface Window {
  /** The end-to-end build's count of active timers. */
  __tessaronTimers?: () => { intervals: number; timeouts: number };
}
