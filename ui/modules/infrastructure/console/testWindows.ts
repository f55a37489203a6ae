// Console windows for the tests and the bench: `output` from `start` on one stream, live.
import type { ConsoleWindow } from './consoleApi';

export const consoleWindow = (start: number, output: string, fields: Partial<ConsoleWindow> = {}): ConsoleWindow => ({
  stream: 's',
  start,
  end: start + output.length,
  oldest: 0,
  output,
  connected: true,
  canSend: true,
  ...fields,
});
