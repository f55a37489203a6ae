import { describe, expect, it } from 'vitest';
import { pendingLine, powerButtons } from './power';

const LIFECYCLES = ['creating', 'starting', 'running', 'stopping', 'stopped', 'failed'] as const;

/** The buttons as "Label" for an enabled one and "(Label)" for a disabled one. */
const drawn = (...args: Parameters<typeof powerButtons>) =>
  powerButtons(...args).map(({ label, enabled }) => (enabled ? label : `(${label})`));

describe('power buttons of a created instance', () => {
  const enabledWhenIdle: Record<(typeof LIFECYCLES)[number], string[]> = {
    creating: ['(Start)', '(Restart)', '(Stop)'],
    starting: ['(Start)', '(Restart)', '(Stop)'],
    running: ['(Start)', 'Restart', 'Stop'],
    stopping: ['(Start)', '(Restart)', '(Stop)'],
    stopped: ['Start', '(Restart)', '(Stop)'],
    failed: ['Start', '(Restart)', '(Stop)'],
  };

  it.each(LIFECYCLES)('%s, with nothing pending or being sent', (lifecycle) => {
    expect(drawn({ canManage: true, provisioned: true, lifecycle, pendingAction: null }, false)).toEqual(enabledWhenIdle[lifecycle]);
  });

  it.each(LIFECYCLES.flatMap((lifecycle) => [
    [lifecycle, 'power', false],
    [lifecycle, 'backup', false],
    [lifecycle, null, true],
    [lifecycle, 'power', true],
  ] as const))('%s with pending action %j and sending %s: all disabled', (lifecycle, pendingAction, sending) => {
    expect(drawn({ canManage: true, provisioned: true, lifecycle, pendingAction }, sending)).toEqual(['(Start)', '(Restart)', '(Stop)']);
  });

  it('sends the action each button names', () => {
    const buttons = powerButtons({ canManage: true, provisioned: true, lifecycle: 'running' }, false);
    expect(buttons.map(({ label, action }) => [label, action])).toEqual([
      ['Start', 'start'],
      ['Restart', 'restart'],
      ['Stop', 'stop'],
    ]);
  });
});

describe('an instance not yet created', () => {
  it.each([
    ['failed', null, false, ['Retry creation']],
    ['failed', 'power', false, ['(Retry creation)']],
    ['failed', null, true, ['(Retry creation)']],
    ['creating', null, false, []],
    ['stopped', null, false, []],
    [undefined, null, false, []],
  ] as const)('%s, pending %j, sending %s, offers %j', (lifecycle, pendingAction, sending, buttons) => {
    expect(drawn({ canManage: true, provisioned: false, lifecycle, pendingAction }, sending)).toEqual(buttons);
  });

  it('retries with the create action', () => {
    expect(powerButtons({ canManage: true, provisioned: false, lifecycle: 'failed' }, false)[0].action).toBe('create');
  });
});

it.each([
  [{ provisioned: true, lifecycle: 'stopped' }],
  [{ provisioned: false, lifecycle: 'failed' }],
])('offers nothing to staff who may not manage the instance (%o)', (state) => {
  expect(powerButtons({ ...state, canManage: false }, false)).toEqual([]);
  expect(powerButtons(state, false)).toEqual([]);
});

it.each([
  [null, undefined],
  [undefined, undefined],
  ['power', 'Sending power action…'],
  ['backup', 'Queued · backup'],
])('pending action %j reads %j', (pendingAction, line) => {
  expect(pendingLine(pendingAction)).toBe(line);
});
