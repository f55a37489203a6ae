// The platform's command modifier: ⌘ on macOS, Ctrl elsewhere.

const onMac = (): boolean => /Mac/.test(navigator.platform);

/** Whether the key press holds the platform's command modifier. */
export const holdsCommandKey = (event: KeyboardEvent): boolean => (onMac() ? event.metaKey : event.ctrlKey);

/** The command modifier's name as the keyboard shows it. */
export const commandKeyName = (): string => (onMac() ? '⌘' : 'Ctrl');
