// The application's fixed facts, shown in the sidebar and on the Settings page.
// The version is the shell's own; both change together.
export const APP_NAME = 'TESSARON';
export const APP_VERSION = '0.1.43';
export const WORKSPACE = 'VELMORA';
