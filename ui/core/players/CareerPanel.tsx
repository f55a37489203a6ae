import { useState } from 'preact/hooks';
import { TabList, tabPanel } from '../focus/Tabs';
import { ViewLoading } from '../frame/ViewStatus';
import { failureText, useResource, useToken } from '../services';
import { STATISTICS, statisticValue } from './formats';
import { fetchMetrics, type PlayerMetrics } from './playersApi';

const POLL_INTERVAL_MS = 5_000;
const CAREER_TABS = ['Statistics', 'Rare inventory', 'Activity'] as const;
type CareerTab = (typeof CAREER_TABS)[number];

/** The account's game statistics, read afresh every 5 s while the tab is open. */
export function CareerPanel({ accountId, title }: { accountId: string; title: string }) {
  const token = useToken();
  const [tab, setTab] = useState<CareerTab>('Statistics');
  const career = useResource((signal) => fetchMetrics(accountId, token, signal), POLL_INTERVAL_MS, [token, accountId], {
    initial: undefined as PlayerMetrics | undefined,
    skipWhileBusy: false,
    failed: () => undefined,
  });
  const metrics = career.data;
  const error = career.error === undefined ? '' : failureText(career.error);

  return (
    <div class="career-module">
      <div class="career-header">
        <h3>Player career · {title}</h3>
        {career.settled && <small>{metrics ? 'Ostrel statistics' : 'No connected game data'}</small>}
      </div>
      {error !== '' && (
        <p class="player-error" role="alert">
          {error}
        </p>
      )}
      <TabList label="Career tabs" idPrefix="career-tab" names={CAREER_TABS} open={tab} onOpen={setTab} class="career-tabs" />
      <div {...tabPanel('career-tab', tab)}>
        {tab === 'Statistics' && !career.settled && <ViewLoading />}
        {tab === 'Statistics' && career.settled && (
          <div class="career-grid">
            {STATISTICS.map(([key, label]) => (
              <div class="career-tile" key={key}>
                <small>{label}</small>
                <strong>{statisticValue(key, metrics)}</strong>
              </div>
            ))}
          </div>
        )}
        {tab !== 'Statistics' && <p>Not available until game integration</p>}
      </div>
    </div>
  );
}
