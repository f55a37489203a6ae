import { describe, expect, it } from 'vitest';
import { shownText, withLive, type Clock } from './heldOutput';
import { localise, timeOfDay } from './localTime';
import { consoleWindow } from './testWindows';

const at = (iso: string) => Date.parse(iso);
const line = (time: string, text = 'Done') => `[${time}] [Server thread/INFO]: ${text}`;

describe('timestamp localisation', () => {
  it.each<[string, string, string, string, string]>([
    ['two hours ahead of UTC', 'Etc/GMT-2', '2026-03-01T10:20:00Z', line('10:15:30'), line('12:15:30')],
    ['at 00:00:01 UTC a line of 23:59:58 is of the day before', 'Asia/Tokyo', '2026-03-01T00:00:01Z', line('23:59:58'), line('08:59:58')],
    ['up to 5 s ahead stays on the day', 'UTC', '2026-03-01T10:00:00Z', line('10:00:05'), line('10:00:05')],
    ['more than 5 s ahead is of the day before', 'Etc/GMT+5', '2026-03-09T12:00:00Z', line('12:00:06'), line('07:00:06')],
    ['no level tag: unchanged', 'Etc/GMT-2', '2026-03-01T10:20:00Z', '[12:00:00] hello', '[12:00:00] hello'],
    ['a tag without a level: unchanged', 'Etc/GMT-2', '2026-03-01T10:20:00Z', '[10:00:00] [main]: hi', '[10:00:00] [main]: hi'],
    ['not from the first character: unchanged', 'Etc/GMT-2', '2026-03-01T10:20:00Z', ` ${line('10:00:00')}`, ` ${line('10:00:00')}`],
    ['hours past 23: unchanged', 'Etc/GMT-2', '2026-03-01T10:20:00Z', line('24:00:00'), line('24:00:00')],
  ])('%s', (_case, zone, now, text, shown) => {
    expect(localise(text, at(now), timeOfDay(zone)).text).toBe(shown);
  });

  it('walks back across midnight UTC, and a line without a tag leaves the reference as it was', () => {
    const text = [line('23:59:50', 'before midnight'), '[23:59:59] untagged', line('00:00:02', 'after midnight'), ''].join('\n');
    const { text: shown, reference } = localise(text, at('2026-03-02T00:00:03Z'), timeOfDay('Etc/GMT-1'));
    expect(shown.split('\n')).toEqual([line('00:59:50', 'before midnight'), '[23:59:59] untagged', line('01:00:02', 'after midnight'), '']);
    expect(new Date(reference).toISOString()).toBe('2026-03-01T23:59:50.000Z');
  });

  it('takes the offset of each line’s own day across a daylight-saving change inside the held output', () => {
    // Europe/Berlin goes from UTC+1 to UTC+2 at 01:00 UTC on 29 March 2026.
    const text = [line('00:59:00', 'winter'), line('01:01:00', 'summer'), ''].join('\n');
    const shown = localise(text, at('2026-03-29T01:02:00Z'), timeOfDay('Europe/Berlin')).text;
    expect(shown.split('\n').slice(0, 2)).toEqual([line('01:59:00', 'winter'), line('03:01:00', 'summer')]);
  });

  it('output held in chunks reads as the whole text walked at once, and a new offset walks every chunk again', () => {
    const berlin = timeOfDay('Europe/Berlin');
    const clock = (iso: string, offset: number): Clock => ({ now: at(iso), offset, format: berlin });
    const window = consoleWindow;
    const first = `${line('00:58:00', 'one')}\n`;
    const second = `${line('01:01:00', 'two')}\n`;
    let held = withLive(undefined, window(0, first), clock('2026-03-29T00:58:30Z', -60));
    expect(held.chunks.map(shownText).join('')).toBe(`${line('01:58:00', 'one')}\n`);
    held = withLive(held, window(first.length, second), clock('2026-03-29T01:01:30Z', -120));
    const whole = localise(first + second, at('2026-03-29T01:01:30Z'), berlin).text;
    expect(held.chunks.map(shownText).join('')).toBe(whole);
  });
});
