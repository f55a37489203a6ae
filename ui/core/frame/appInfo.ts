// The application's fixed facts, shown in the sidebar and on the Settings page.
// The version is the project's, the shell's too: the build puts it in.
declare const __TESSARON_VERSION__: string;

export const APP_NAME = 'TESSARON';
export const APP_VERSION = __TESSARON_VERSION__;
export const WORKSPACE = 'VELMORA';
