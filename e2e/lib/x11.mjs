// Looking at and handling windows on a test display.
import { execFile } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { poll } from './processes.mjs';

const run = promisify(execFile);

async function tool(env, command, ...args) {
  const { stdout } = await run(command, args, { env });
  return stdout.trim();
}

// The visible window whose title is exactly `title`.
export function findWindow(env, title, { timeout = 20_000 } = {}) {
  const pattern = `^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
  return poll(
    () => tool(env, 'xdotool', 'search', '--onlyvisible', '--name', pattern).then((ids) => ids.split('\n')[0], () => null),
    { timeout, what: `a window titled "${title}"` },
  );
}

export const windowTitle = (env, id) => tool(env, 'xdotool', 'getwindowname', id);
export const windowPid = async (env, id) => Number(await tool(env, 'xdotool', 'getwindowpid', id));

// The window's inner area: position on the screen and size.
export async function windowGeometry(env, id) {
  const info = await tool(env, 'xwininfo', '-id', id);
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: field('Absolute upper-left X'), y: field('Absolute upper-left Y'), width: field('Width'), height: field('Height') };
}

export async function waitForGeometry(env, id, accept, what) {
  let last;
  try {
    return await poll(async () => accept((last = await windowGeometry(env, id))) && last, { timeout: 5000, what });
  } catch (error) {
    throw new Error(`${error.message}; last ${JSON.stringify(last)}`);
  }
}

export const resizeWindow = (env, id, width, height) => tool(env, 'xdotool', 'windowsize', id, String(width), String(height));
export const moveWindow = (env, id, x, y) => tool(env, 'xdotool', 'windowmove', '--sync', id, String(x), String(y));
export const closeWindow = (env, id) => tool(env, 'wmctrl', '-i', '-c', id);
// Real key presses (XTEST) into the window, after giving it the focus.
export const pressKeys = (env, id, ...keys) =>
  tool(env, 'xdotool', 'windowactivate', '--sync', id, 'key', '--clearmodifiers', ...keys);

// Real key presses that type `text` into the window, after giving it the
// focus. The text goes by standard input, so that it stays out of the
// process list.
export function typeText(env, id, text) {
  return new Promise((resolve, reject) => {
    const typing = execFile('xdotool', ['windowactivate', '--sync', id, 'type', '--clearmodifiers', '--file', '-'], { env }, (error) =>
      error ? reject(error) : resolve(),
    );
    typing.stdin.end(text);
  });
}

// Drags with the first pointer button from one point of the screen to
// another in small steps, as a hand would, so that drag and drop sees the
// pointer leave the source and cross the target.
export async function dragPointer(env, from, to, steps = 10) {
  const moveTo = ({ x, y }) => tool(env, 'xdotool', 'mousemove', String(Math.round(x)), String(Math.round(y)));
  await moveTo(from);
  await tool(env, 'xdotool', 'mousedown', '1');
  for (let step = 1; step <= steps; step += 1) {
    await moveTo({ x: from.x + ((to.x - from.x) * step) / steps, y: from.y + ((to.y - from.y) * step) / steps });
    await sleep(50);
  }
  await sleep(200);
  await tool(env, 'xdotool', 'mouseup', '1');
}

// The colours of the given points of the whole screen, as "srgb(r,g,b)".
export async function screenColours(env, points, file) {
  await tool(env, 'import', '-window', 'root', file);
  const format = points.map(({ x, y }) => `%[pixel:p{${x},${y}}]`).join('\\n');
  return (await tool(env, 'convert', file, '-format', format, 'info:')).split('\n');
}

// Turns the mouse wheel `notches` steps down (XTEST button 5) with the
// pointer at a point of the screen.
export async function scrollWheel(env, { x, y }, notches = 1) {
  await tool(env, 'xdotool', 'mousemove', String(Math.round(x)), String(Math.round(y)));
  await tool(env, 'xdotool', 'click', '--repeat', String(notches), '5');
}
