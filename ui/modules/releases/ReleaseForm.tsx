// The release form's fields: one group, disabled while busy, loading or read-only.
import { RELEASE_MODES, type ReleaseData, type ReleaseMode } from './releasesApi';

interface Props {
  form: ReleaseData;
  dateText: string;
  disabled: boolean;
  busy: boolean;
  onChange: (change: Partial<ReleaseData>) => void;
  onDateText: (text: string) => void;
  onSave: () => void;
}

type TextName = Exclude<keyof ReleaseData, 'mode' | 'scheduledAt'>;

export function ReleaseForm({ form, dateText, disabled, busy, onChange, onDateText, onSave }: Props) {
  const field = (name: TextName, maxLength: number, extra: { placeholder?: string; required?: boolean } = {}) => ({
    name,
    value: form[name],
    maxLength,
    ...extra,
    onInput: (event: Event) => onChange({ [name]: (event.currentTarget as HTMLInputElement).value }),
  });
  const area = (name: TextName, maxLength: number, rows: number, placeholder?: string) => (
    <textarea class="control" rows={rows} {...field(name, maxLength, { placeholder })} />
  );
  return (
    <form
      class="rel-fields"
      onSubmit={(event) => {
        event.preventDefault();
        onSave();
      }}
    >
      <fieldset disabled={disabled}>
        <div class="rel-pair">
          <label>
            Release version
            <input class="control" {...field('version', 26, { placeholder: '1.0.0', required: true })} />
          </label>
          <label>
            Release title
            <input class="control" {...field('title', 160, { required: true })} />
          </label>
        </div>
        <label>
          Client changes
          {area('clientNotes', 20_000, 4, 'Mods, resource packs, configuration changes')}
        </label>
        <label>
          Server changes
          {area('serverNotes', 20_000, 4, 'Worlds, mechanics, server mods and configuration')}
        </label>
        <label>
          News title
          <input class="control" {...field('newsTitle', 160)} />
        </label>
        <label>
          News article
          {area('newsBody', 20_000, 5, 'Text to publish after successful deployment')}
        </label>
        <div class="rel-label">
          <span class="rel-label-row">
            <label for="rel-notification">Notification</label>
            <span class="rel-counter">{form.notification.length}/300</span>
          </span>
          <textarea id="rel-notification" class="control" rows={2} {...field('notification', 300)} />
        </div>
        <label>
          Planned release mode
          <select
            class="control"
            value={form.mode}
            onChange={(event) => onChange({ mode: event.currentTarget.value as ReleaseMode })}
          >
            {RELEASE_MODES.map(([mode, label]) => (
              <option key={mode} value={mode}>
                {label}
              </option>
            ))}
          </select>
        </label>
        {form.mode === 'scheduled' && (
          <label>
            Planned date and time (UTC)
            <input
              class="control"
              type="datetime-local"
              step={60}
              required
              value={dateText}
              onInput={(event) => onDateText(event.currentTarget.value)}
            />
          </label>
        )}
        <button type="submit" class="rel-button">
          {busy ? 'Saving…' : 'Save draft'}
        </button>
      </fieldset>
    </form>
  );
}
