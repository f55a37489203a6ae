// Child processes of the tests: start, wait, and what a process left behind.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';

// Calls `check` until it returns something truthy, or throws after `timeout` ms.
export async function poll(check, { timeout = 10_000, interval = 50, what = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await sleep(interval);
  }
}

// Starts a program and keeps what it writes to standard error.
export function start(command, args, { env = process.env, stdio } = {}) {
  const child = spawn(command, args, { env, stdio: stdio ?? ['ignore', 'ignore', 'pipe'] });
  child.stderrText = '';
  child.stderr?.on('data', (chunk) => (child.stderrText += chunk));
  child.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  return child;
}

// The exit of `child`, or null when it is still running after `ms`.
export function exitWithin(child, ms) {
  return Promise.race([child.exited, sleep(ms).then(() => null)]);
}

export async function stop(child) {
  if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  if (!(await exitWithin(child, 2000))) child.kill('SIGKILL');
  await child.exited;
}

function status(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return { state: fields[0], ppid: Number(fields[1]) };
  } catch {
    return null;
  }
}

// A process that exists and has not ended (a zombie has ended).
export function isRunning(pid) {
  const s = status(pid);
  return s !== null && s.state !== 'Z';
}

// Every process below `pid`: children, their children, and so on.
export function descendants(pid) {
  const children = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const s = status(name);
    if (s) children.set(s.ppid, [...(children.get(s.ppid) ?? []), Number(name)]);
  }
  const found = [];
  for (let queue = [pid]; queue.length > 0; ) {
    const next = children.get(queue.shift()) ?? [];
    found.push(...next);
    queue.push(...next);
  }
  return found;
}
