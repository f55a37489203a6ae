// What the form allows: when a draft is read-only, why the local test or the
// nightly simulation cannot run, and whether a publication can be asked for.
import type { BackendFlags, ReleaseData, ReleaseDraft } from './releasesApi';

/** What the rules look at. */
export interface ReleaseState {
  loading: boolean;
  busy: boolean;
  flags: BackendFlags;
  /** The stored draft selected; none for a new one. */
  selected: ReleaseDraft | null;
  unsaved: boolean;
  /** The form's release data. */
  form: ReleaseData;
}

const blank = (text: string) => text.trim() === '';

export const isReadOnly = (draft: ReleaseDraft | null): boolean =>
  draft !== null && (draft.testPublished || draft.nightlyState !== null || draft.queueState !== null);

/** The first reason the local test publication may not run; undefined when it may. */
export function testBlock({ loading, busy, flags, selected, unsaved, form }: ReleaseState): string | undefined {
  if (loading) return 'Loading…';
  if (busy) return 'Request in progress…';
  if (!flags.testPublicationEnabled) return 'Local test disabled by API (check test mode and news permission).';
  if (!selected || unsaved) return 'Save the draft first.';
  if (selected.testPublished) return 'Already published.';
  if (form.mode !== 'manual' || form.scheduledAt !== null) return 'Select Manual release and save.';
  if (!blank(form.clientNotes)) return 'Clear Client changes and save.';
  if (!blank(form.serverNotes)) return 'Clear Server changes and save.';
  if (blank(form.newsTitle) || form.newsTitle.length > 153) return 'Enter News title (1–153 characters).';
  if (blank(form.newsBody)) return 'Enter News article.';
  if (blank(form.notification)) return 'Enter Notification.';
  return undefined;
}

/** The first reason the nightly simulation may not run; undefined when it may. */
export function nightlyBlock({ loading, busy, flags, selected, unsaved, form }: ReleaseState): string | undefined {
  if (loading || busy) return 'Request in progress…';
  if (!flags.nightlyTestEnabled) return 'Local nightly test disabled.';
  if (!selected || unsaved) return 'Save the draft first.';
  if (selected.testPublished || selected.nightlyState === 'failed' || selected.nightlyState === 'succeeded') {
    return 'Test finished. Create a new draft.';
  }
  if (form.mode !== 'nightly-restart') return 'Select At nightly restart and save.';
  if (
    blank(form.newsTitle) ||
    form.newsTitle.length > 153 ||
    blank(form.newsBody) ||
    form.newsBody.length > 19_900 ||
    blank(form.notification) ||
    form.notification.length > 293
  ) {
    return 'Enter News title, article and notification (max 293).';
  }
  return undefined;
}

/** Whether "Publish News now" or "Queue News publication" may be pressed. */
export function canPublish({ loading, busy, selected, unsaved, form }: ReleaseState): boolean {
  return (
    !loading &&
    !busy &&
    selected !== null &&
    !unsaved &&
    !isReadOnly(selected) &&
    blank(form.clientNotes) &&
    blank(form.serverNotes) &&
    !blank(form.newsTitle) &&
    !blank(form.newsBody) &&
    !blank(form.notification)
  );
}

/** The status shown in a draft's list entry. */
export function statusOf(draft: ReleaseDraft): string {
  if (draft.queueState !== null) return `Publication ${draft.queueState}`;
  if (draft.nightlyState !== null) return `Nightly ${draft.nightlyState}`;
  if (draft.testPublished) return 'Test published';
  return 'Draft';
}

/** Whether a draft passes the top bar's filter: its version, a blank and its title contain the text, case aside. */
export const passesFilter = (draft: ReleaseDraft, query: string): boolean =>
  `${draft.data.version} ${draft.data.title}`.toLowerCase().includes(query.toLowerCase());

export const PUBLICATION_QUESTIONS: Record<ReleaseData['mode'], string> = {
  manual: 'Publish this News article and send notifications to active players?',
  'nightly-restart': 'Queue this News article for the verified nightly restart?',
  scheduled: 'Queue this News article for publication at the saved time?',
};
