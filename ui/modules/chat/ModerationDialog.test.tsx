import { fireEvent, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { elapse, useFakeTime } from '../../test/time';
import { ACTION, record, showChat, snapshot } from './testDriver';

useFakeTime();

const FAILED = 'Chat moderation failed.';

async function moderating(hidden = false) {
  const chat = await showChat(snapshot([record(1, { hidden, text: 'offending words' }), record(2)]));
  const opener = chat.inRow(1, hidden ? 'Restore message' : 'Delete message')!;
  opener.focus();
  await chat.pressIn(1, hidden ? 'Restore message' : 'Delete message');
  const reason = () => document.getElementById('chat-moderation-reason') as HTMLTextAreaElement;
  const button = (name: string) => screen.getByRole('button', { name, hidden: true }) as HTMLButtonElement;
  return {
    chat,
    opener,
    reason,
    button,
    confirm: () => chat.dialog()!.querySelector<HTMLButtonElement>('button.primary')!,
    write: (text: string) => fireEvent.input(reason(), { target: { value: text } }),
    escape: async () => {
      fireEvent.keyDown(chat.dialog()!, { key: 'Escape' });
      await elapse(0);
    },
  };
}

describe('the moderation dialog', () => {
  it('opens on the reason with the target quoted; confirming stays disabled while the reason is blank', async () => {
    const { chat, reason, confirm, write } = await moderating();
    expect(chat.dialog()!.open).toBe(true);
    expect(document.getElementById('chat-moderation-title')!.textContent).toBe('Delete message');
    expect(document.querySelector('.server-chat-moderation-quote')!.textContent).toBe('offending words');
    expect(document.activeElement).toBe(reason());
    expect(reason().maxLength).toBe(500);
    expect(confirm().disabled).toBe(true);
    write(' \n ');
    await elapse(0);
    expect(confirm().disabled).toBe(true);
    write('spam');
    await elapse(0);
    expect(confirm().disabled).toBe(false);
  });

  it('while the request runs: confirm and Cancel disabled, Escape ignored; a failure shows only inside the dialog', async () => {
    const { chat, button, confirm, write, escape } = await moderating();
    write('  spam  ');
    await elapse(0);
    const held = chat.backend.hold(ACTION);
    fireEvent.click(confirm());
    await elapse(0);
    expect([confirm().disabled, button('Cancel').disabled]).toEqual([true, true]);
    await escape();
    expect(chat.dialog()).not.toBeNull();

    held.release({ status: 500 });
    await elapse(0);
    expect(chat.actions()).toEqual([{ action: 'moderate', channel: 'team', id: '1', hidden: true, text: 'spam' }]);
    expect(chat.dialog()!.querySelector('[role="alert"]')!.textContent).toBe(FAILED);
    expect(chat.error()).toBeNull();
    expect(button('Cancel').disabled).toBe(false);
  });

  it.each(['Cancel', 'Escape', 'success'])('closing by %s clears the error and gives the focus back to the opener', async (way) => {
    const { chat, opener, button, confirm, write, escape } = await moderating();
    write('spam');
    chat.backend.failNext(ACTION, 500);
    fireEvent.click(confirm());
    await elapse(0);
    if (way === 'Cancel') fireEvent.click(button('Cancel'));
    else if (way === 'Escape') await escape();
    else fireEvent.click(confirm());
    await elapse(0);
    expect(chat.dialog()).toBeNull();
    expect(document.activeElement).toBe(opener);
    expect(document.body.textContent).not.toContain(FAILED);
    expect(chat.reads()).toBe(way === 'success' ? 2 : 1);
  });

  it('restores a hidden message, sending hidden false', async () => {
    const { chat, confirm, write } = await moderating(true);
    expect(document.getElementById('chat-moderation-title')!.textContent).toBe('Restore message');
    expect(confirm().textContent).toBe('Restore message');
    write('a mistake');
    fireEvent.click(confirm());
    await elapse(0);
    expect(chat.actions()).toEqual([{ action: 'moderate', channel: 'team', id: '1', hidden: false, text: 'a mistake' }]);
  });
});
