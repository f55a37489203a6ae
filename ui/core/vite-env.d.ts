/// <reference types="vite/client" />
interface ImportMetaEnv {
  readonly VITE_VELMORA_API_URL?: string;
}
