// The chat's formats, all "en-GB" in the machine's time zone.
const shortTime = new Intl.DateTimeFormat('en-GB', { dateStyle: 'short', timeStyle: 'short' });
const longDate = new Intl.DateTimeFormat('en-GB', { dateStyle: 'long' });
const count = new Intl.NumberFormat('en-GB');

const parsed = (time: string): Date | undefined => {
  const date = new Date(time);
  return Number.isNaN(date.getTime()) ? undefined : date;
};

/** "21/12/2025, 14:05"; empty for a time the parser does not take. */
export const messageTime = (time: string): string => {
  const date = parsed(time);
  return date ? shortTime.format(date) : '';
};

/** "21 December 2025"; empty for a time the parser does not take. */
export const dayOf = (time: string): string => {
  const date = parsed(time);
  return date ? longDate.format(date) : '';
};

/** "1,234". */
export const heartCount = (hearts: number): string => count.format(hearts);

/** The first character (code point) of the author, upper-cased as in "en-GB". */
export const initialOf = (author: string): string => (Array.from(author)[0] ?? '').toLocaleUpperCase('en-GB');
