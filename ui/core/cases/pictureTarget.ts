// Which picture addresses a case view draws as a link or an image. A case's
// `attachment` or `evidence` comes from the backend; drawn as it is, a
// `javascript:` address would run when clicked.

const PICTURE_DATA = /^data:image\/(?:png|jpeg|webp)[;,]/i;
const LOOPBACK_HOSTS = new Set(['127.0.0.1', 'localhost', '[::1]']);

/** The address when it is a PNG, JPEG or WebP data URL, an https: address or a loopback http: one; else nothing. */
export function pictureTarget(address: string | undefined): string | undefined {
  if (!address) return undefined;
  if (PICTURE_DATA.test(address)) return address;
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    return undefined;
  }
  if (url.protocol === 'https:') return address;
  return url.protocol === 'http:' && LOOPBACK_HOSTS.has(url.hostname) ? address : undefined;
}
