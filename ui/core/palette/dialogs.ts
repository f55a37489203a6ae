// The palette's chunk: the two dialogs and their stylesheet, fetched the
// first time either is asked for.
import './palette.css';

export { CommandPalette } from './CommandPalette';
export { ShortcutsSheet } from './ShortcutsSheet';
