import { cleanup } from '@testing-library/preact';
import { afterEach } from 'vitest';
import { startEndpoint } from '../core/services';

startEndpoint('http://127.0.0.1:8787');
afterEach(() => cleanup());
