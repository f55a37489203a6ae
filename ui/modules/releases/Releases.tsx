// Coordinated releases: the release drafts of the backend, a form to edit
// them, and the actions the backend offers by its three flags: the
// publication queue, the local test publication and the nightly simulation.
import { useEffect, useRef, useState } from 'preact/hooks';
import { useKeptFocus, useToken, type HostInputs } from '../../core/services';
import { ReleaseForm } from './ReleaseForm';
import { canPublish, isReadOnly, nightlyBlock, passesFilter, PUBLICATION_QUESTIONS, statusOf, testBlock } from './releaseRules';
import {
  INITIAL_DATA,
  loadReleases,
  NIGHTLY_TEST_WORD,
  NO_FLAGS,
  releaseAction,
  scheduledField,
  scheduledInstant,
  TEST_PUBLICATION_WORD,
  type ActionAnswer,
  type ReleaseData,
  type ReleaseDraft,
} from './releasesApi';
import './Releases.css';

type Props = Pick<HostInputs, 'query' | 'refresh'>;

const messageOf = (failure: unknown) => (failure instanceof Error ? failure.message : String(failure ?? ''));

function Messages({ error, notice, live }: { error: string; notice: string; live: boolean }) {
  return (
    <>
      {error && (
        <p class="rel-error" role={live ? 'alert' : undefined}>
          {error}
        </p>
      )}
      {notice && (
        <p class="rel-notice" role={live ? 'status' : undefined}>
          {notice}
        </p>
      )}
    </>
  );
}

export default function Releases({ query, refresh }: Props) {
  const token = useToken();
  const [drafts, setDrafts] = useState<ReleaseDraft[]>([]);
  const [selected, setSelected] = useState<ReleaseDraft | null>(null);
  const [form, setForm] = useState<ReleaseData>(INITIAL_DATA);
  const [dateText, setDateText] = useState('');
  const [busy, setBusy] = useState(false);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');
  const [notice, setNotice] = useState('');
  const [unsaved, setUnsaved] = useState(false);
  const [flags, setFlags] = useState(NO_FLAGS);
  const [confirming, setConfirming] = useState(false);
  // The busy flag as the handlers of one tick see it; answers after leaving are dropped.
  const running = useRef(false);
  const alive = useRef(true);
  useEffect(() => () => void (alive.current = false), []);
  // A pressed button that an action disables or a closed box takes away leaves the focus on the form's heading.
  const root = useRef<HTMLDivElement>(null);
  useKeptFocus(root, () => root.current?.querySelector<HTMLElement>('#rel-form-title'), [busy, confirming]);

  useEffect(() => {
    const reading = new AbortController();
    setLoading(true);
    setConfirming(false);
    setError('');
    loadReleases(token, reading.signal).then(
      (answer) => {
        if (reading.signal.aborted) return;
        setDrafts(answer.drafts);
        setFlags(answer.flags);
        setLoading(false);
      },
      (failure: unknown) => {
        if (reading.signal.aborted) return;
        setError(messageOf(failure));
        setLoading(false);
      },
    );
    return () => reading.abort();
  }, [token, refresh]);

  const fill = (draft: ReleaseDraft | null) => {
    setForm({ ...(draft?.data ?? INITIAL_DATA) });
    setDateText(scheduledField(draft?.data.scheduledAt ?? null));
  };
  const replaceInPlace = (draft: ReleaseDraft) => setDrafts((list) => list.map((entry) => (entry.id === draft.id ? draft : entry)));

  const select = (draft: ReleaseDraft | null) => {
    if (running.current) return;
    setConfirming(false);
    if (unsaved && !window.confirm('Discard unsaved changes?')) return;
    setSelected(draft);
    fill(draft);
    setUnsaved(false);
    setError('');
    setNotice('');
  };

  const change = (part: Partial<ReleaseData>) => {
    setForm((before) => ({ ...before, ...part }));
    setUnsaved(true);
    setConfirming(false);
    setNotice('');
  };

  /** One action at a time: busy while it runs, its failure shown as its text or `fallback`. */
  const run = async (fallback: string, send: () => Promise<ActionAnswer>, done: (answer: ActionAnswer) => void) => {
    if (running.current) return;
    running.current = true;
    setConfirming(false);
    setBusy(true);
    setError('');
    setNotice('');
    try {
      const answer = await send();
      if (alive.current) done(answer);
    } catch (failure) {
      if (alive.current) setError(messageOf(failure) || fallback);
    } finally {
      running.current = false;
      if (alive.current) setBusy(false);
    }
  };
  const stored = () => (selected ? { id: selected.id, revision: selected.revision } : {});

  const save = () =>
    run(
      'Save failed',
      () => {
        const data = { ...form, scheduledAt: form.mode === 'scheduled' ? scheduledInstant(dateText) : null };
        return releaseAction(token, { action: 'save', data, ...stored() });
      },
      ({ draft }) => {
        setSelected(draft);
        fill(draft);
        setDrafts((list) => [draft, ...list.filter((entry) => entry.id !== draft.id)]);
        setUnsaved(false);
        setNotice('Draft saved. Nothing has been published.');
      },
    );

  const state = { loading, busy, flags, selected, unsaved, form };
  const testReason = testBlock(state);
  const nightlyReason = nightlyBlock(state);

  const confirmTest = () => {
    if (!selected || testReason || !confirming) return;
    void run(
      'Test publication failed',
      () => releaseAction(token, { action: 'test-publish', ...stored(), confirm: TEST_PUBLICATION_WORD }),
      ({ draft, alreadyPublished }) => {
        setSelected(draft);
        fill(draft);
        replaceInPlace(draft);
        setNotice(
          alreadyPublished ? 'Test already published; no duplicate sent.' : 'Test News and in-app notification published. Game version unchanged.',
        );
      },
    );
  };

  const nightly = (outcome?: 'success' | 'failure') =>
    run(
      'Nightly test failed',
      () =>
        releaseAction(token, {
          action: outcome ? 'nightly-simulate' : 'nightly-queue',
          ...stored(),
          confirm: NIGHTLY_TEST_WORD,
          ...(outcome ? { outcome } : {}),
        }),
      ({ draft, trace }) => {
        setSelected(draft);
        fill(draft);
        replaceInPlace(draft);
        setUnsaved(false);
        if (!outcome) setNotice('Queued for a simulated nightly restart. Nothing published.');
        else {
          const result = draft.nightlyState === 'succeeded' ? '. [TEST] News and notice published. Game version unchanged.' : '. No News or notification published.';
          setNotice(trace.join(' → ') + result);
        }
      },
    );

  const publish = () => {
    if (!canPublish(state) || !window.confirm(PUBLICATION_QUESTIONS[form.mode])) return;
    void run(
      'Release queue request failed',
      () => releaseAction(token, { action: form.mode === 'manual' ? 'release-now' : 'release-queue', ...stored() }),
      ({ draft }) => {
        setSelected(draft);
        replaceInPlace(draft);
        setNotice(`Publication status: ${draft.queueState ?? ''}. Refresh to check the latest status.`);
      },
    );
  };

  const listed = drafts.filter((draft) => passesFilter(draft, query));
  const nightlyReady = !nightlyReason;
  return (
    <div class="rel-module view-column" ref={root}>
      <section class="rel-info">
        <strong>Release drafts</strong>
        <p>
          Prepare a coordinated update. Manual and scheduled announcements use the publication queue when enabled. Game deployment requires the
          Minecraft restart integration.
        </p>
      </section>
      <Messages error={error} notice={notice} live />
      <div class="rel-grid">
        <section class="rel-list" aria-labelledby="rel-list-title">
          <div class="rel-list-head">
            <h2 id="rel-list-title">Releases</h2>
            <button type="button" class="rel-button" disabled={busy} onClick={() => select(null)}>
              New draft
            </button>
          </div>
          {loading ? (
            <p class="rel-small">Loading…</p>
          ) : listed.length === 0 ? (
            <p class="rel-small">No matching drafts.</p>
          ) : (
            listed.map((draft) => (
              <button
                type="button"
                key={draft.id}
                class={`rel-entry${selected?.id === draft.id ? ' selected' : ''}`}
                aria-pressed={selected?.id === draft.id}
                disabled={busy}
                onClick={() => select(draft)}
              >
                <strong>{draft.data.title}</strong>
                <small>
                  v{draft.data.version} · {statusOf(draft)} · {draft.data.mode}
                </small>
              </button>
            ))
          )}
        </section>
        <section class="rel-form" aria-labelledby="rel-form-title">
          <h2 id="rel-form-title">{selected ? 'Edit release' : 'New release'}</h2>
          <ReleaseForm
            form={form}
            dateText={dateText}
            disabled={busy || loading || isReadOnly(selected)}
            busy={busy}
            onChange={change}
            onDateText={(text) => {
              setDateText(text);
              setUnsaved(true);
            }}
            onSave={() => void save()}
          />
          {flags.queueEnabled && (
            <div class="control-row">
              <button type="button" class="rel-button" disabled={!canPublish(state)} onClick={publish}>
                {form.mode === 'manual' ? 'Publish News now' : 'Queue News publication'}
              </button>
              <small>{selected?.queueState ? `Publication ${selected.queueState}` : 'Client and server changes require the game deployment integration.'}</small>
            </div>
          )}
          <div class="control-row">
            <button type="button" class="rel-button" disabled={testReason !== undefined || confirming} onClick={() => setConfirming(true)}>
              Publish local News test
            </button>
            <small>{testReason ?? 'Ready for local communication test.'}</small>
          </div>
          {confirming && !testReason && (
            <div class="rel-box" role="group" aria-label="Confirm the local test">
              <p>Publish [TEST] News and one in-app notice per active local account? No game release or restart.</p>
              <div class="rel-buttons">
                <button type="button" class="rel-button" onClick={confirmTest}>
                  Confirm test publication
                </button>
                <button type="button" class="rel-button" onClick={() => setConfirming(false)}>
                  Cancel
                </button>
              </div>
            </div>
          )}
          <div class="rel-box">
            <strong>Nightly release – local simulation</strong>
            <p>No real backup, restart, file deployment or game activation. Successful simulation publishes [TEST] News and in-app notices only.</p>
            <div class="rel-buttons">
              <button type="button" class="rel-button" disabled={!nightlyReady || selected?.nightlyState !== null} onClick={() => void nightly()}>
                Queue nightly test
              </button>
              <button type="button" class="rel-button" disabled={!nightlyReady || selected?.nightlyState !== 'queued'} onClick={() => void nightly('success')}>
                Simulate successful restart
              </button>
              <button type="button" class="rel-button" disabled={!nightlyReady || selected?.nightlyState !== 'queued'} onClick={() => void nightly('failure')}>
                Simulate failed restart
              </button>
            </div>
            <small>{nightlyReason ?? (selected?.nightlyState === 'queued' ? 'Queued. Choose a simulation result.' : 'Ready to queue.')}</small>
          </div>
          <Messages error={error} notice={notice} live={false} />
        </section>
      </div>
    </div>
  );
}
