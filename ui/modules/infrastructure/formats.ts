// Words, labels and value formats of the server screens, and the server key
// that the creation form derives from a name.
import type { ServerKind, ServerRecord } from './serversApi';
import type { Measure } from './trend';

export const MISSING = '—';

/** The roles in the order the creation form offers them. */
export const ROLE_LABELS: ReadonlyArray<[ServerKind, string]> = [
  ['auth', 'Auth'],
  ['lobby', 'Lobby'],
  ['survival', 'Survival'],
  ['custom', 'Custom'],
];

const LIFECYCLE_WORDS: Record<string, string> = {
  creating: 'Creating',
  starting: 'Starting',
  stopping: 'Stopping',
  failed: 'Needs attention',
};

/** Read from the game server itself: run from the Halvarn panel, so no console, files or power here. */
export const fromMinecraft = (server: Pick<ServerRecord, 'statusSource'>): boolean => server.statusSource === 'minecraft';

/** The status badge's word: the lifecycle's own word first, else the reachability's. */
export function badgeWord(server: Pick<ServerRecord, 'state' | 'lifecycle' | 'statusSource'>): string {
  const lifecycleWord = server.lifecycle ? LIFECYCLE_WORDS[server.lifecycle] : undefined;
  if (lifecycleWord) return lifecycleWord;
  if (server.state === 'online') return 'Online';
  if (server.state === 'offline') return 'Offline';
  return fromMinecraft(server) ? 'Status unavailable' : 'No heartbeat';
}

/** Two instances go by their identity; the others by their role. */
export function instanceLabel(server: Pick<ServerRecord, 'id' | 'host' | 'kind'>): string {
  if (server.id === 'ostrel-live') return 'Halvarn Ostrel';
  if (server.id === 'hetzner-test' && server.host === '127.0.0.1') return 'Halvarn Core · Test';
  return ROLE_LABELS.find(([kind]) => kind === server.kind)?.[1] ?? '';
}

/** The version a card names: the reported one, else the Fabric build a managed instance runs. */
export function versionText(server: Pick<ServerRecord, 'minecraftVersion' | 'statusSource'>): string {
  if (server.minecraftVersion != null) return server.minecraftVersion;
  return fromMinecraft(server) ? '' : 'Fabric 26.3';
}

const orMissing = (value: string | number | null | undefined): string => (value == null ? MISSING : String(value));

export function playersText(server: Pick<ServerRecord, 'onlinePlayers' | 'maxPlayers'>): string {
  if (server.onlinePlayers == null) return MISSING;
  return `${server.onlinePlayers}/${orMissing(server.maxPlayers)}`;
}

/** A date-time as a time of day in the viewer's locale. */
export function localTime(value: string | number | null | undefined): string {
  if (value == null) return MISSING;
  const date = new Date(value);
  return Number.isNaN(date.getTime()) ? MISSING : date.toLocaleTimeString();
}

/** A figure in its measure's words, "—" while there is none. */
export const measured = ({ figure, unit }: Measure, value: number | null | undefined): string =>
  value == null || Number.isNaN(value) ? MISSING : `${figure(value)}${unit}`;

export const PLAYERS: Measure = { label: 'Players', figure: String, unit: '' };
export const CPU: Measure = { label: 'CPU', figure: (percent) => percent.toFixed(1), unit: '%' };
/** A managed instance's memory: its RAM in bytes, read as whole MiB, or else its Java heap in MiB. */
export const RAM: Measure = { label: 'RAM', figure: (bytes) => String(Math.round(bytes / 1_048_576)), unit: ' MiB' };
export const HEAP: Measure = { label: 'Java heap', figure: String, unit: ' MiB' };

/** Bytes as whole MiB; a count that comes as decimal text is read as a number. */
export const mibText = (bytes: number | string | null | undefined): string =>
  measured(RAM, typeof bytes === 'string' ? Number(bytes) : bytes);

export function rateText(bytesPerSecond: number | null | undefined): string {
  if (bytesPerSecond == null) return MISSING;
  const kilobits = (bytesPerSecond * 8) / 1_000;
  return `${new Intl.NumberFormat(undefined, { maximumFractionDigits: 1 }).format(kilobits)} kb/s`;
}

export const cpuText = (percent: number | null | undefined): string => measured(CPU, percent);

export const uptimeText = (seconds: number | null | undefined): string =>
  seconds == null ? MISSING : `${Math.floor(seconds / 60)} min`;

/** The heap tile: used / maximum MiB, "—" while nothing is used. */
export function heapText(server: Pick<ServerRecord, 'heapUsedMb' | 'heapMaxMb'>): string {
  if (server.heapUsedMb == null) return MISSING;
  return `${server.heapUsedMb} / ${orMissing(server.heapMaxMb)} MiB`;
}

export const KEY_PATTERN = '[a-z][a-z0-9\\-]{1,23}';

export const isServerKey = (key: string): boolean => new RegExp(`^(?:${KEY_PATTERN})$`).test(key);

/** The key a name gives: accents split off and dropped, lower case, hyphens for spaces, at most 24 characters. */
export function keyFromName(name: string): string {
  return name
    .normalize('NFKD')
    .toLowerCase()
    .replace(/[^a-z0-9 -]/g, '')
    .replace(/^ +| +$/g, '')
    .replace(/ +/g, '-')
    .slice(0, 24);
}

/** The console's preview: the reported lines, else the joins and leaves, newest first. */
export function consolePreview(server: Pick<ServerRecord, 'logs' | 'events'>): string {
  const logs = server.logs ?? [];
  if (logs.length > 0) return logs.join('\n');
  return [...(server.events ?? [])]
    .reverse()
    .map((event) => `${localTime(event.time)} ${event.playerName}${event.kind === 'join' ? ' joined' : ' left'}`)
    .join('\n');
}
