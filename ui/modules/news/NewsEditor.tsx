// The editor of one article: its fields, the scheduled time, featured, and
// one picture, either newly chosen or the stored one.
import { KINDS, STATES, type Article } from './newsApi';
import { StoredPicture } from './StoredPicture';

/** The article being edited, with the text of its local date-and-time field. */
export interface Edited {
  article: Article;
  dateText: string;
}

interface Props {
  edited: Edited;
  saving: boolean;
  readingPicture: boolean;
  onChange: (change: Partial<Article>) => void;
  onDateText: (text: string) => void;
  onPick: (file: File | undefined) => void;
  onSave: () => void;
  onCancel: () => void;
}

export function NewsEditor({ edited, saving, readingPicture, onChange, onDateText, onPick, onSave, onCancel }: Props) {
  const { article } = edited;
  const idle = !saving && !readingPicture;
  const storedShown = article.image === undefined && article.hasImage && article.id !== '';
  const pictureShown = typeof article.image === 'string' || storedShown;
  return (
    <form
      class="news-card news-editor"
      aria-label="Article editor"
      onSubmit={(event) => {
        event.preventDefault();
        onSave();
      }}
    >
      <input
        class="control"
        aria-label="Title"
        placeholder="Title"
        required
        maxLength={160}
        value={article.title}
        onInput={(event) => onChange({ title: event.currentTarget.value })}
      />
      <textarea
        class="control"
        aria-label="Article content"
        placeholder="Article content"
        required
        maxLength={20_000}
        rows={8}
        value={article.body}
        onInput={(event) => onChange({ body: event.currentTarget.value })}
      />
      <div class="control-row">
        <select class="control" aria-label="Kind" value={article.kind} onChange={(event) => onChange({ kind: event.currentTarget.value })}>
          {KINDS.map((kind) => (
            <option key={kind}>{kind}</option>
          ))}
        </select>
        <select class="control" aria-label="Status" value={article.status} onChange={(event) => onChange({ status: event.currentTarget.value })}>
          {STATES.map((status) => (
            <option key={status}>{status}</option>
          ))}
        </select>
        {article.status === 'Scheduled' && (
          <input
            class="control"
            type="datetime-local"
            aria-label="Publication time"
            step={60}
            required
            value={edited.dateText}
            onInput={(event) => onDateText(event.currentTarget.value)}
          />
        )}
        <label>
          <input type="checkbox" checked={article.featured} onChange={(event) => onChange({ featured: event.currentTarget.checked })} /> Featured /
          pinned
        </label>
      </div>
      <label class="news-picker">
        Image (PNG, JPEG, WebP · 400 KiB)
        <input
          type="file"
          accept="image/png,image/jpeg,image/webp"
          disabled={!idle}
          onChange={(event) => {
            onPick(event.currentTarget.files?.[0]);
            event.currentTarget.value = '';
          }}
        />
      </label>
      {typeof article.image === 'string' && <img class="news-picture" src={article.image} alt="Preview" />}
      {storedShown && <StoredPicture article={article} />}
      {pictureShown && (
        <button type="button" class="control" onClick={() => onChange({ image: null })}>
          Remove image
        </button>
      )}
      <div class="control-row">
        <button type="submit" class="control" disabled={!idle}>
          {saving ? 'Saving…' : 'Save'}
        </button>
        <button type="button" class="control" disabled={!idle} onClick={onCancel}>
          Cancel
        </button>
      </div>
    </form>
  );
}
