import { cleanup } from '@testing-library/preact';
import { afterEach } from 'vitest';
import { startEndpoint } from '../core/endpoint';

startEndpoint('http://127.0.0.1:8787');
afterEach(() => cleanup());
