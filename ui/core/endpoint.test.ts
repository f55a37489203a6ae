import { describe, expect, it } from 'vitest';
import { deriveEndpoint, ORIGIN_REFUSED } from './endpoint';

describe('backend origin check', () => {
  it.each([
    ['https://api.velmora.example', 'https://api.velmora.example/api/v1', 'wss://api.velmora.example/ws'],
    ['https://api.velmora.example/', 'https://api.velmora.example/api/v1', 'wss://api.velmora.example/ws'],
    ['https://api.velmora.example:8443/', 'https://api.velmora.example:8443/api/v1', 'wss://api.velmora.example:8443/ws'],
    ['https://api.velmora.example:443', 'https://api.velmora.example/api/v1', 'wss://api.velmora.example/ws'],
    ['http://localhost:8787', 'http://localhost:8787/api/v1', 'ws://localhost:8787/ws'],
    ['http://127.0.0.1:8787/', 'http://127.0.0.1:8787/api/v1', 'ws://127.0.0.1:8787/ws'],
    ['http://[::1]:9000', 'http://[::1]:9000/api/v1', 'ws://[::1]:9000/ws'],
    ['http://localhost', 'http://localhost/api/v1', 'ws://localhost/ws'],
  ])('accepts %s', (origin, restBase, webSocketUrl) => {
    expect(deriveEndpoint(origin)).toEqual({ restBase, webSocketUrl });
  });

  it.each([
    ['plain HTTP on another host', 'http://api.velmora.example'],
    ['plain HTTP on a private address', 'http://192.168.1.4:8787'],
    ['a path', 'https://api.velmora.example/api'],
    ['a query', 'https://api.velmora.example/?x=1'],
    ['an empty query', 'https://api.velmora.example/?'],
    ['a fragment', 'https://api.velmora.example/#top'],
    ['an empty fragment', 'https://api.velmora.example/#'],
    ['a user name', 'https://staff@api.velmora.example'],
    ['a password', 'https://staff:secret@api.velmora.example'],
    ['another scheme', 'ws://localhost:8787'],
    ['no value', undefined],
    ['a relative value', '/api'],
    ['a host lookalike', 'http://localhost.velmora.example'],
  ])('refuses %s', (_, origin) => {
    expect(() => deriveEndpoint(origin)).toThrow(ORIGIN_REFUSED);
  });
});
