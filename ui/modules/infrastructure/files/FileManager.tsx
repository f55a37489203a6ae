// The file manager of an instance's folder or of the host's files: one folder
// at a time, with its breadcrumb, the operation form, uploads and downloads.
// Nothing is deleted from here; a removal asks the server to move the item
// to its trash.
import { Download, File, Folder, FolderPlus, Move, Pencil, Trash, Upload } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { useToken } from '../../../core/services';
import { HeadedTable } from '../HeadedTable';
import { messageOf } from '../serversApi';
import { useLeaveSignal } from '../useLeaveSignal';
import { downloadFile, instanceFilesBase, listFolder, operate, uploadFile, UPLOAD_LIMIT_BYTES, type FileEntry } from './filesApi';
import { crumbsOf, initialText, joinPath, planOperation, sizeText, type OperationForm } from './paths';
import './FileManager.css';

export interface FileManagerInputs {
  token: string;
  serverKey?: string;
  /** The instance's lifecycle; empty for the host. */
  lifecycle: string | null | undefined;
  /** Replaces the instance's files path when given. */
  baseUrl?: string;
}

/** How long a downloaded file's object address stays valid. */
export const OBJECT_URL_LIFETIME_MS = 30_000;

/** The last read of a folder: its entries, or the failure that came instead. */
type Listing = { folder: string; entries: FileEntry[] } | { folder: string; failure: string };

const withoutFailure = (held: Listing | undefined): Listing | undefined => (held !== undefined && 'failure' in held ? undefined : held);

const uploadedText = (count: number): string => (count === 1 ? 'File uploaded.' : `${count} files uploaded.`);

export function FileManager({ serverKey = '', lifecycle, baseUrl }: FileManagerInputs) {
  const token = useToken();
  const base = baseUrl ?? instanceFilesBase(serverKey);
  const leaving = useLeaveSignal();
  const [folder, setFolder] = useState('');
  const [listing, setListing] = useState<Listing>();
  const [reloads, setReloads] = useState(0);
  const [status, setStatus] = useState('');
  const [error, setError] = useState('');
  const [form, setForm] = useState<OperationForm>();
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const picker = useRef<HTMLInputElement>(null);
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const controller = new AbortController();
    // A failure shows until the next read starts; rows stay until its answer replaces them.
    setListing(withoutFailure);
    listFolder(base, folder, token, controller.signal).then(
      (entries) => setListing({ folder, entries }),
      (failure) => {
        if (!controller.signal.aborted) setListing({ folder, failure: messageOf(failure, 'Folder unavailable') });
      },
    );
    return () => controller.abort();
  }, [folder, reloads, base, token]);

  useEffect(() => {
    if (form !== undefined && form.action !== 'delete') field.current?.focus();
  }, [form]);

  const clearMessages = () => {
    setStatus('');
    setError('');
  };
  const reread = () => setReloads((count) => count + 1);

  // The folder already shown is read again, its open form kept with its text;
  // any other folder is opened, closing the form and clearing the messages.
  const openFolder = (path: string) => {
    if (path === folder) {
      reread();
      return;
    }
    setFolder(path);
    setForm(undefined);
    clearMessages();
  };

  const openForm = (next: OperationForm) => {
    setForm(next);
    setText(initialText(next, folder));
    clearMessages();
  };

  const submit = async (event: Event) => {
    event.preventDefault();
    if (busy || form === undefined) return;
    setBusy(true);
    clearMessages();
    const plan = planOperation(form, folder, text);
    if ('refusal' in plan) {
      setError(plan.refusal);
    } else {
      try {
        await operate(base, plan.path, plan.operation, token, leaving);
        if (leaving.aborted) return;
        setStatus(form.action === 'delete' ? 'Moved to server trash.' : 'Folder updated.');
        setForm(undefined);
        reread();
      } catch (failure) {
        if (leaving.aborted) return;
        setError(messageOf(failure, 'File operation failed'));
      }
    }
    setBusy(false);
  };

  const upload = async () => {
    const files = [...(picker.current?.files ?? [])];
    if (files.length === 0 || busy) return;
    setBusy(true);
    setError('');
    let sent = 0;
    let stopped = '';
    for (const file of files) {
      if (file.size > UPLOAD_LIMIT_BYTES) {
        stopped = `${file.name} exceeds the 128 MiB upload limit`;
        break;
      }
      setStatus(`Uploading ${file.name}…`);
      try {
        await uploadFile(base, joinPath(folder, file.name), file, token, leaving);
        sent += 1;
      } catch (failure) {
        stopped = messageOf(failure, 'Upload failed');
        break;
      }
    }
    if (leaving.aborted) return;
    setError(stopped);
    setStatus(sent === 0 ? '' : uploadedText(sent));
    if (sent > 0) reread();
    setBusy(false);
    if (picker.current) picker.current.value = '';
  };

  const download = async (entry: FileEntry) => {
    if (busy) return;
    setBusy(true);
    setError('');
    setStatus(`Downloading ${entry.name}…`);
    try {
      const blob = await downloadFile(base, joinPath(folder, entry.name), token, leaving);
      const address = URL.createObjectURL(blob);
      const link = document.createElement('a');
      link.href = address;
      link.download = entry.name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(address), OBJECT_URL_LIFETIME_MS);
      if (!leaving.aborted) setStatus('');
    } catch (failure) {
      if (leaving.aborted) return;
      setStatus('');
      setError(messageOf(failure, 'Download failed'));
    }
    setBusy(false);
  };

  const held = listing?.folder === folder ? listing : undefined;
  return (
    <section class="infra-panel infra-files">
      <div class="infra-files-head">
        <nav class="infra-files-crumbs" aria-label="File location">
          <button type="button" disabled={busy} onClick={() => openFolder('')}>
            Server files
          </button>
          {crumbsOf(folder).map((crumb) => (
            <span key={crumb.path}>
              <span aria-hidden="true">/</span>
              <button type="button" disabled={busy} onClick={() => openFolder(crumb.path)}>
                {crumb.name}
              </button>
            </span>
          ))}
        </nav>
        <div class="infra-tools">
          <button type="button" class="secondary" disabled={busy} onClick={() => openForm({ action: 'mkdir' })}>
            <FolderPlus size={14} aria-hidden="true" />
            New folder
          </button>
          <button type="button" class="secondary" disabled={busy} onClick={() => picker.current?.click()}>
            <Upload size={14} aria-hidden="true" />
            Upload files
          </button>
          <input ref={picker} type="file" multiple hidden aria-label="Files to upload" onChange={upload} />
        </div>
      </div>
      {lifecycle === 'running' && <p class="infra-note">Stop Minecraft to change active world, mod or configuration files.</p>}
      {form !== undefined && (
        <form class="infra-file-form" onSubmit={submit}>
          {form.action === 'delete' ? (
            <p>
              Move <strong>{form.entry?.name}</strong> to server trash?
            </p>
          ) : (
            <label>
              {form.action === 'mkdir' ? 'Folder name' : form.action === 'rename' ? 'New name' : 'Destination path, starting at server root'}
              <input ref={field} required value={text} onInput={(event) => setText(event.currentTarget.value)} />
            </label>
          )}
          <button type="submit" class="infra-create" disabled={busy}>
            {form.action === 'delete' ? 'Move to trash' : form.action === 'move' ? 'Move' : 'Save'}
          </button>
          <button type="button" class="secondary" disabled={busy} onClick={() => setForm(undefined)}>
            Cancel
          </button>
        </form>
      )}
      {status !== '' && (
        <p class="infra-note" role="status">
          {status}
        </p>
      )}
      {error !== '' && (
        <p class="infra-alert" role="alert">
          {error}
        </p>
      )}
      {held === undefined ? (
        error === '' && <p class="infra-note">Loading files…</p>
      ) : 'failure' in held ? (
        <div class="infra-files-failure">
          <p class="infra-alert" role="alert">
            {held.failure}
          </p>
          <button type="button" class="secondary" disabled={busy} onClick={reread}>
            Retry
          </button>
        </div>
      ) : held.entries.length === 0 ? (
        <p class="infra-note">This folder is empty.</p>
      ) : (
        <FileTable entries={held.entries} busy={busy} onOpen={(entry) => openFolder(joinPath(folder, entry.name))} onForm={openForm} onDownload={download} />
      )}
    </section>
  );
}

interface TableProps {
  entries: FileEntry[];
  busy: boolean;
  onOpen: (entry: FileEntry) => void;
  onForm: (form: OperationForm) => void;
  onDownload: (entry: FileEntry) => void;
}

const FILE_HEADS = ['Name', 'Size', 'Modified', 'Actions'];

function FileTable({ entries, busy, onOpen, onForm, onDownload }: TableProps) {
  const action = (title: string, label: string, Icon: typeof Pencil, onClick: () => void) => (
    <button type="button" class="infra-file-action" title={title} aria-label={label} disabled={busy} onClick={onClick}>
      <Icon size={14} aria-hidden="true" />
    </button>
  );
  return (
    <HeadedTable heads={FILE_HEADS}>
      {entries.map((entry) => {
        const folder = entry.kind === 'folder';
        return (
          <tr key={entry.name}>
            <td>
              {folder ? (
                <button type="button" class="infra-file-name" disabled={busy} onClick={() => onOpen(entry)}>
                  <Folder size={14} aria-hidden="true" />
                  {entry.name}
                </button>
              ) : (
                <span class="infra-file-name">
                  <File size={14} aria-hidden="true" />
                  {entry.name}
                </span>
              )}
            </td>
            <td class="infra-file-meta">{folder ? '—' : sizeText(entry.size)}</td>
            <td class="infra-file-meta">{new Date(entry.modified).toLocaleString()}</td>
            <td class="infra-file-actions">
              {!folder && action('Download', `Download ${entry.name}`, Download, () => onDownload(entry))}
              {action('Rename', `Rename ${entry.name}`, Pencil, () => onForm({ action: 'rename', entry }))}
              {action('Move', `Move ${entry.name}`, Move, () => onForm({ action: 'move', entry }))}
              {action('Move to trash', `Remove ${entry.name}`, Trash, () => onForm({ action: 'delete', entry }))}
            </td>
          </tr>
        );
      })}
    </HeadedTable>
  );
}
