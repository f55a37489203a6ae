import { useRovingFocus } from './useRovingFocus';

interface Props<Name extends string> {
  /** Names the tab list for assistive technology. */
  label: string;
  /** Prefix of the ids that tie each tab to its panel; unique in the page. */
  idPrefix: string;
  names: readonly Name[];
  open: Name;
  onOpen: (name: Name) => void;
  /** Classes of the tab list and of each tab, as the view styles them. */
  class: string;
  tabClass?: string;
}

const tabId = (prefix: string, name: string) => `${prefix}-${name.toLowerCase().replace(/\W+/g, '-')}`;

/** The attributes of the panel that shows the open tab's content, wherever the view puts it. */
export const tabPanel = (idPrefix: string, open: string) => ({
  id: `${idPrefix}-panel`,
  role: 'tabpanel' as const,
  'aria-labelledby': tabId(idPrefix, open),
});

/**
 * A row of tabs: one Tab stop, the arrow keys, Home and End moving to a tab
 * and opening it, the open tab marked selected and naming its panel.
 */
export function TabList<Name extends string>({ label, idPrefix, names, open, onOpen, class: classes, tabClass }: Props<Name>) {
  const roving = useRovingFocus(names, 'horizontal', { preferred: open, wrap: true });
  return (
    <div class={classes} role="tablist" aria-label={label} {...roving.groupProps}>
      {names.map((name) => (
        <button
          type="button"
          key={name}
          class={tabClass}
          role="tab"
          id={tabId(idPrefix, name)}
          aria-selected={name === open}
          aria-controls={`${idPrefix}-panel`}
          onClick={() => onOpen(name)}
          {...roving.itemProps(name, onOpen)}
        >
          {name}
        </button>
      ))}
    </div>
  );
}
