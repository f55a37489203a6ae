import { render } from 'preact';
import './core.css';
import { startEndpoint } from './endpoint';
import { SessionRoot } from './session/SessionRoot';
import { installTimerCounter } from './testHooks';

// The end-to-end build counts timers from the very start; in other builds
// the condition is a constant and the counter is left out of the bundle.
if (import.meta.env.VITE_TESSARON_TEST_HOOKS === '1') {
  window.__tessaronTimers = installTimerCounter(window);
}

// A refused origin throws here, before anything is drawn.
startEndpoint(import.meta.env.VITE_VELMORA_API_URL);
render(<SessionRoot />, document.getElementById('root')!);
