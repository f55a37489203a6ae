import { cleanup } from '@testing-library/preact';
import { afterEach, expect } from 'vitest';
import { startEndpoint } from '../core/endpoint';

startEndpoint('http://127.0.0.1:8787');

// A unit test never reaches a real port: a call that no fake backend
// (fakeBackend stubs `fetch` for its test) answers fails as a transport
// failure would, and fails the test that made it.
const unanswered: string[] = [];
globalThis.fetch = async (input: RequestInfo | URL) => {
  const address = input instanceof Request ? input.url : String(input);
  unanswered.push(address);
  throw new TypeError(`No fake backend answers ${address}`);
};

afterEach(() => {
  cleanup();
  expect(unanswered.splice(0), 'calls no fake backend answered').toEqual([]);
});
