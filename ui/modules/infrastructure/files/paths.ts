// Paths from the server root, the operation form's rules, and the size text.
import type { FileEntry, Operation } from './filesApi';

export type FormAction = 'mkdir' | 'rename' | 'move' | 'delete';

export interface OperationForm {
  action: FormAction;
  /** The row the form works on; none for a new folder. */
  entry?: FileEntry;
}

/** A name in a folder: the name alone at the root. */
export const joinPath = (folder: string, name: string): string => (folder === '' ? name : `${folder}/${name}`);

/** The breadcrumb: each folder of the path with the path up to and including it. */
export function crumbsOf(folder: string): Array<{ name: string; path: string }> {
  if (folder === '') return [];
  const names = folder.split('/');
  return names.map((name, index) => ({ name, path: names.slice(0, index + 1).join('/') }));
}

/** What the form's text starts with. */
export function initialText(form: OperationForm, folder: string): string {
  if (form.action === 'rename') return form.entry?.name ?? '';
  if (form.action === 'move') return joinPath(folder, form.entry?.name ?? '');
  return '';
}

export const ONE_NAME = 'Enter one file or folder name';

/** The request a submitted form sends, or the refusal made without one. */
export function planOperation(
  form: OperationForm,
  folder: string,
  text: string,
): { refusal: string } | { path: string; operation: Operation } {
  const typed = text.trim();
  if ((form.action === 'mkdir' || form.action === 'rename') && (typed === '' || typed.includes('/'))) {
    return { refusal: ONE_NAME };
  }
  if (form.action === 'mkdir') return { path: joinPath(folder, typed), operation: { action: 'mkdir' } };
  const path = joinPath(folder, form.entry?.name ?? '');
  if (form.action === 'delete') return { path, operation: { action: 'delete' } };
  const destination = form.action === 'rename' ? joinPath(folder, typed) : typed;
  return { path, operation: { action: 'move', destination } };
}

const compact = new Intl.NumberFormat(undefined, { notation: 'compact', maximumFractionDigits: 1 });

/** Bytes in the locale's compact notation, then "B": 1 536 reads "1.5KB" in English. */
export const sizeText = (bytes: number): string => `${compact.format(bytes)}B`;
