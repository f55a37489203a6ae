import { describe, expect, it } from 'vitest';
import { canPublish, isReadOnly, nightlyBlock, passesFilter, statusOf, testBlock, type ReleaseState } from './releaseRules';
import { INITIAL_DATA, scheduledField, scheduledInstant, type ReleaseDraft } from './releasesApi';

const ON = { queueEnabled: true, testPublicationEnabled: true, nightlyTestEnabled: true };
const stored = (marks: Partial<ReleaseDraft> = {}): ReleaseDraft => ({
  id: '7',
  revision: 3,
  data: INITIAL_DATA,
  testPublished: false,
  nightlyState: null,
  queueState: null,
  ...marks,
});
const ready = { ...INITIAL_DATA, version: '1.4.0', title: 'Autumn', newsTitle: 'Autumn is here', newsBody: 'Biomes', notification: 'Live' };
/** A state in which both tests may run, changed by `change`; the form is the given mode's. */
const state = (mode: ReleaseState['form']['mode'], change: Partial<ReleaseState> = {}, form: Partial<ReleaseState['form']> = {}): ReleaseState => ({
  loading: false,
  busy: false,
  flags: ON,
  selected: stored(),
  unsaved: false,
  ...change,
  form: { ...ready, mode, ...form },
});

describe('a draft is read-only', () => {
  it.each([
    ['a new draft', null, false],
    ['a plain draft', stored(), false],
    ['a test-published one', stored({ testPublished: true }), true],
    ['a nightly queued one', stored({ nightlyState: 'queued' }), true],
    ['a nightly failed one', stored({ nightlyState: 'failed' }), true],
    ['one in publication', stored({ queueState: 'pending' }), true],
  ])('%s: %s', (_, draft, readOnly) => {
    expect(isReadOnly(draft)).toBe(readOnly);
  });
});

describe('the blocking reason of the local test', () => {
  it.each<[string, ReleaseState, string | undefined]>([
    ['loading', state('manual', { loading: true, busy: true }), 'Loading…'],
    ['busy', state('manual', { busy: true }), 'Request in progress…'],
    ['disabled by the backend', state('manual', { flags: { ...ON, testPublicationEnabled: false } }), 'Local test disabled by API (check test mode and news permission).'],
    ['a new draft', state('manual', { selected: null }), 'Save the draft first.'],
    ['unsaved changes', state('manual', { unsaved: true }), 'Save the draft first.'],
    ['already published', state('manual', { selected: stored({ testPublished: true }) }), 'Already published.'],
    ['another mode', state('nightly-restart'), 'Select Manual release and save.'],
    ['a stored instant', state('manual', {}, { scheduledAt: '2025-03-01T18:30:00.000Z' }), 'Select Manual release and save.'],
    ['client changes', state('manual', {}, { clientNotes: 'mod' }), 'Clear Client changes and save.'],
    ['server changes', state('manual', {}, { serverNotes: 'world' }), 'Clear Server changes and save.'],
    ['changes of spaces only', state('manual', {}, { clientNotes: '   ', serverNotes: '\n' }), undefined],
    ['a blank News title', state('manual', {}, { newsTitle: '  ' }), 'Enter News title (1–153 characters).'],
    ['a News title of 153', state('manual', {}, { newsTitle: 't'.repeat(153) }), undefined],
    ['a News title of 154', state('manual', {}, { newsTitle: 't'.repeat(154) }), 'Enter News title (1–153 characters).'],
    ['a blank article', state('manual', {}, { newsBody: ' ' }), 'Enter News article.'],
    ['a blank notification', state('manual', {}, { notification: '' }), 'Enter Notification.'],
    ['an article of 20 000', state('manual', {}, { newsBody: 'b'.repeat(20_000) }), undefined],
    ['a notification of 300', state('manual', {}, { notification: 'n'.repeat(300) }), undefined],
  ])('%s', (_, given, reason) => {
    expect(testBlock(given)).toBe(reason);
  });
});

describe('the blocking reason of the nightly simulation', () => {
  it.each<[string, ReleaseState, string | undefined]>([
    ['loading', state('nightly-restart', { loading: true }), 'Request in progress…'],
    ['busy', state('nightly-restart', { busy: true }), 'Request in progress…'],
    ['disabled', state('nightly-restart', { flags: { ...ON, nightlyTestEnabled: false } }), 'Local nightly test disabled.'],
    ['unsaved changes', state('nightly-restart', { unsaved: true }), 'Save the draft first.'],
    ['test published', state('nightly-restart', { selected: stored({ testPublished: true }) }), 'Test finished. Create a new draft.'],
    ['succeeded', state('nightly-restart', { selected: stored({ nightlyState: 'succeeded' }) }), 'Test finished. Create a new draft.'],
    ['failed', state('nightly-restart', { selected: stored({ nightlyState: 'failed' }) }), 'Test finished. Create a new draft.'],
    ['queued', state('nightly-restart', { selected: stored({ nightlyState: 'queued' }) }), undefined],
    ['manual mode', state('manual'), 'Select At nightly restart and save.'],
    ['client and server changes', state('nightly-restart', {}, { clientNotes: 'mod', serverNotes: 'world' }), undefined],
    ['a News title of 154', state('nightly-restart', {}, { newsTitle: 't'.repeat(154) }), 'Enter News title, article and notification (max 293).'],
    ['an article of 19 900', state('nightly-restart', {}, { newsBody: 'b'.repeat(19_900) }), undefined],
    ['an article of 19 901', state('nightly-restart', {}, { newsBody: 'b'.repeat(19_901) }), 'Enter News title, article and notification (max 293).'],
    ['a notification of 293', state('nightly-restart', {}, { notification: 'n'.repeat(293) }), undefined],
    ['a notification of 294', state('nightly-restart', {}, { notification: 'n'.repeat(294) }), 'Enter News title, article and notification (max 293).'],
    ['a blank notification', state('nightly-restart', {}, { notification: ' ' }), 'Enter News title, article and notification (max 293).'],
  ])('%s', (_, given, reason) => {
    expect(nightlyBlock(given)).toBe(reason);
  });
});

describe('the publication button', () => {
  it.each<[string, ReleaseState, boolean]>([
    ['a ready stored draft', state('nightly-restart'), true],
    ['client changes of spaces', state('manual', {}, { clientNotes: '  ' }), true],
    ['while loading', state('manual', { loading: true }), false],
    ['a new draft', state('manual', { selected: null }), false],
    ['unsaved changes', state('manual', { unsaved: true }), false],
    ['in publication', state('manual', { selected: stored({ queueState: 'queued' }) }), false],
    ['server changes', state('scheduled', {}, { serverNotes: 'world' }), false],
    ['no notification', state('manual', {}, { notification: '' }), false],
  ])('%s', (_, given, enabled) => {
    expect(canPublish(given)).toBe(enabled);
  });
});

describe('list entries', () => {
  it.each([
    [stored({ queueState: 'queued', nightlyState: 'failed', testPublished: true }), 'Publication queued'],
    [stored({ nightlyState: 'queued', testPublished: true }), 'Nightly queued'],
    [stored({ testPublished: true }), 'Test published'],
    [stored(), 'Draft'],
  ])('status of %o is %s', (draft, status) => {
    expect(statusOf(draft)).toBe(status);
  });

  it.each([
    ['1.4', true],
    ['V 1.4', false],
    ['0 autumn', true],
    ['AUTUMN', true],
    ['', true],
    ['winter', false],
  ])('the filter %j lists "1.4.0 Autumn": %s', (query, listed) => {
    expect(passesFilter(stored({ data: { ...ready, version: '1.4.0' } }), query)).toBe(listed);
  });
});

describe('the planned time in UTC', () => {
  const zone = process.env.TZ;
  it.each([
    ['2025-03-01T18:30', '2025-03-01T18:30:00.000Z'],
    // Around the hour Europe and the United States move their clocks: UTC has no gap and no repeat.
    ['2025-03-30T01:30', '2025-03-30T01:30:00.000Z'],
    ['2025-03-30T02:30', '2025-03-30T02:30:00.000Z'],
    ['2025-10-26T01:30', '2025-10-26T01:30:00.000Z'],
    ['2025-03-09T02:30', '2025-03-09T02:30:00.000Z'],
  ])('the field %s is sent as %s and shown again as it was, in any time zone', (field, instant) => {
    for (const tz of ['UTC', 'Europe/Berlin', 'America/New_York']) {
      process.env.TZ = tz;
      expect(scheduledInstant(field)).toBe(instant);
      expect(scheduledField(instant)).toBe(field);
    }
    process.env.TZ = zone;
  });
});
