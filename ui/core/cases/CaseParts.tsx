// The pieces of a case view that Tickets and Reports draw alike. Each view
// gives its own class names; the shared look is the `case-` classes.
import type { ComponentChildren } from 'preact';
import './cases.css';

export const CASE_PRIORITIES = ['LOW', 'NORMAL', 'HIGH', 'URGENT'] as const;

/** The header: the view's heading and the small line under it. */
export function CaseHead({ class: className, title }: { class: string; title: string }) {
  return (
    <header class={className}>
      <h2>{title}</h2>
      <p class="case-small">Core API · live</p>
    </header>
  );
}

/** The error line, while there is an error text. */
export const CaseError = ({ text }: { text: string }) =>
  text === '' ? null : (
    <p role="alert" class="case-error">
      {text}
    </p>
  );

interface FiltersProps {
  placeholder: string;
  statuses: readonly string[];
  search: string;
  status: string;
  onSearch: (text: string) => void;
  onStatus: (status: string) => void;
}

/** The search field and the status filter ("All statuses" first) above a case list. */
export function CaseFilters({ placeholder, statuses, search, status, onSearch, onStatus }: FiltersProps) {
  return (
    <>
      <input
        type="search"
        class="case-field"
        placeholder={placeholder}
        aria-label={placeholder}
        value={search}
        onInput={(event) => onSearch(event.currentTarget.value)}
      />
      <select class="case-field" aria-label="Status filter" value={status} onChange={(event) => onStatus(event.currentTarget.value)}>
        <option value="ALL">All statuses</option>
        {statuses.map((name) => (
          <option key={name} value={name}>
            {name}
          </option>
        ))}
      </select>
    </>
  );
}

interface ItemProps {
  class: string;
  chosen: boolean;
  onChoose: () => void;
  children: ComponentChildren;
}

/** One entry of a case list, marked `chosen` while it is the selected case. */
export const CaseItem = ({ class: className, chosen, onChoose, children }: ItemProps) => (
  <button type="button" class={`${className} case-item${chosen ? ' chosen' : ''}`} aria-pressed={chosen} onClick={onChoose}>
    {children}
  </button>
);

interface ChoiceProps {
  label: string;
  value: string;
  choices: readonly string[];
  onChoose: (value: string) => void;
}

/**
 * A choice sent at once. It keeps showing the case's current value until
 * the case itself changes, whatever was picked.
 */
export function CaseChoice({ label, value, choices, onChoose }: ChoiceProps) {
  return (
    <select
      class="case-field"
      aria-label={label}
      value={value}
      onChange={(event) => {
        const picked = event.currentTarget.value;
        event.currentTarget.value = value;
        onChoose(picked);
      }}
    >
      {choices.map((name) => (
        <option key={name} value={name}>
          {name}
        </option>
      ))}
    </select>
  );
}

/** "Assigned: " and the name, or "Nobody". */
export const Assigned = ({ name }: { name: string }) => <span>Assigned: {name === '' ? 'Nobody' : name}</span>;

/** The collapsible history of a case. */
export const AuditHistory = ({ lines }: { lines: string[] }) => (
  <details class="case-audit">
    <summary>Audit history</summary>
    <ul>
      {lines.map((line, index) => (
        <li key={index}>{line}</li>
      ))}
    </ul>
  </details>
);
