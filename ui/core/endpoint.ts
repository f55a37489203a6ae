// Where the backend is. The origin is fixed when the page is built and is
// checked once before anything is drawn.

export const ORIGIN_REFUSED = 'VITE_VELMORA_API_URL must be an HTTPS origin or a loopback HTTP origin';

const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

export interface Endpoint {
  /** The origin followed by "/api/v1". */
  restBase: string;
  /** ws:// or wss:// on the origin's host, path "/ws". */
  webSocketUrl: string;
}

/** Checks a configured backend origin and derives the two addresses, or throws ORIGIN_REFUSED. */
export function deriveEndpoint(configured: string | undefined): Endpoint {
  let url: URL;
  try {
    url = new URL(configured ?? '');
  } catch {
    throw new Error(ORIGIN_REFUSED);
  }
  const loopback = LOOPBACK_HOSTS.has(url.hostname);
  const schemeOk = url.protocol === 'https:' || (url.protocol === 'http:' && loopback);
  // An empty "?" or "#" parses to an empty search or hash, so look at the text as well.
  const bare = url.pathname === '/' && !url.search && !url.hash && !/[?#]/.test(configured ?? '');
  if (!schemeOk || url.username || url.password || !bare) throw new Error(ORIGIN_REFUSED);
  const wsScheme = url.protocol === 'https:' ? 'wss' : 'ws';
  return { restBase: `${url.origin}/api/v1`, webSocketUrl: `${wsScheme}://${url.host}/ws` };
}

let endpoint: Endpoint | undefined;

/** Checks the build-time origin and fixes the addresses; throws when the origin is refused. */
export function startEndpoint(configured: string | undefined): void {
  endpoint = deriveEndpoint(configured);
}

function started(): Endpoint {
  if (!endpoint) throw new Error('The backend endpoint has not been started.');
  return endpoint;
}

export const restBase = (): string => started().restBase;
export const webSocketUrl = (): string => started().webSocketUrl;
