import { render } from 'preact';
import './core.css';
import { startEndpoint } from './services';
import { SessionRoot } from './session/SessionRoot';

// A refused origin throws here, before anything is drawn.
startEndpoint(import.meta.env.VITE_VELMORA_API_URL);
render(<SessionRoot />, document.getElementById('root')!);
