/// <reference types="vite/client" />
interface ImportMetaEnv {
  readonly VITE_VELMORA_API_URL?: string;
  /** "1" in the end-to-end build only. */
  readonly VITE_TESSARON_TEST_HOOKS?: string;
  /** The confirm words of the releases' local tests, as the backend expects them. */
  readonly VITE_RELEASE_TEST_WORD?: string;
  readonly VITE_NIGHTLY_TEST_WORD?: string;
}

interface Window {
  /** The end-to-end build's count of active timers. */
  __tessaronTimers?: () => { intervals: number; timeouts: number };
}
