import { screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import type { Reply } from '../../test/fakeBackend';
import { elapse, useFakeTime } from '../../test/time';
import { ACTION, HISTORY, record, showChat, snapshot } from './testDriver';

useFakeTime();

const replyingTo = async (flags = { moderate: false, interactions: true }) => {
  const chat = await showChat(snapshot([record(1, { author: 'zoe', text: 'the question' }), record(2)], flags));
  await chat.pressIn(1, 'Reply');
  return chat;
};

describe('the composer keys', () => {
  it.each([
    { what: 'Enter sends and keeps the line break out', draft: 'hi', key: 'Enter', init: {}, sends: true, prevented: true },
    { what: 'Shift+Enter breaks the line', draft: 'hi', key: 'Enter', init: { shiftKey: true }, sends: false, prevented: false },
    { what: 'Enter while composing is the input method’s', draft: 'hi', key: 'Enter', init: { isComposing: true }, sends: false, prevented: false },
    { what: 'Enter with key code 229 is the input method’s', draft: 'hi', key: 'Enter', init: { keyCode: 229 }, sends: false, prevented: false },
    { what: 'Enter on a blank draft sends nothing', draft: ' \n  ', key: 'Enter', init: {}, sends: false, prevented: true },
    { what: 'Escape without a reply does nothing', draft: 'hi', key: 'Escape', init: {}, sends: false, prevented: false },
  ])('$what', async ({ draft, key, init, sends, prevented }) => {
    const chat = await showChat();
    chat.type(draft);
    const notPrevented = chat.key(key, init);
    await elapse(0);
    expect(!notPrevented).toBe(prevented);
    expect(chat.actions()).toEqual(sends ? [{ action: 'send', channel: 'team', text: draft.trim() }] : []);
  });

  it('Enter right after an input, before the view has drawn it, sends what the field holds', async () => {
    const chat = await showChat();
    const field = chat.field();
    field.value = 'typed fast';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));
    await elapse(0);
    expect(chat.actions()).toEqual([{ action: 'send', channel: 'team', text: 'typed fast' }]);
  });

  it('Escape cancels a reply, and so does "Cancel reply", both keeping the focus in the field', async () => {
    for (const cancel of ['Escape', 'Cancel reply']) {
      const chat = await replyingTo();
      expect(document.querySelector('.server-chat-reply-draft')!.textContent).toContain('Replying to zoe');
      expect(document.activeElement).toBe(chat.field());
      if (cancel === 'Escape') chat.key('Escape');
      else await chat.press('Cancel reply');
      await elapse(0);
      expect(document.querySelector('.server-chat-reply-draft')).toBeNull();
      expect(document.activeElement).toBe(chat.field());
      await chat.leave();
    }
  });

  it('keeps to 500 characters and counts the draft', async () => {
    const chat = await showChat();
    expect(chat.field().maxLength).toBe(500);
    expect(document.querySelector('.server-chat-hint')!.textContent).toBe('Send with Enter · Shift + Enter for a new line');
    chat.type('twelve chars');
    await elapse(0);
    expect(document.querySelector('.server-chat-hint')!.textContent).toContain('12/500');
    expect(chat.sendButton().disabled).toBe(false);
    chat.type('   ');
    await elapse(0);
    expect(chat.sendButton().disabled).toBe(true);
  });
});

describe('a send', () => {
  it.each<{ what: string; reply: Reply; replying: boolean; error: string }>([
    { what: 'a reply whose original is gone (404)', reply: { status: 404 }, replying: true, error: 'Original message unavailable' },
    { what: 'a plain message refused with 404', reply: { status: 404 }, replying: false, error: 'Message could not be sent.' },
    { what: 'a failed status', reply: { status: 500 }, replying: true, error: 'Message could not be sent.' },
    { what: 'no network', reply: 'network', replying: false, error: 'Message could not be sent.' },
  ])('shows the failure of $what and keeps draft and reply bar', async ({ reply, replying, error }) => {
    const chat = replying ? await replyingTo() : await showChat();
    chat.backend.answerNext(ACTION, reply);
    chat.type('my answer');
    chat.key('Enter');
    await elapse(0);
    expect(chat.error()).toBe(error);
    expect(screen.getByRole('alert').textContent).toBe(error);
    expect(chat.field().value).toBe('my answer');
    expect(document.querySelector('.server-chat-reply-draft') !== null).toBe(replying);
    expect(document.activeElement).toBe(chat.field());
  });

  it('times out after 8 000 ms', async () => {
    const chat = await showChat();
    chat.backend.hangNext(ACTION);
    chat.type('slow');
    chat.key('Enter');
    await elapse(7_999);
    expect(chat.error()).toBeNull();
    await elapse(1);
    expect(chat.error()).toBe('Message could not be sent.');
  });

  it('carries replyTo; on success clears the draft and the reply and reads at once', async () => {
    const chat = await replyingTo();
    chat.type('  the answer  ');
    chat.key('Enter');
    await elapse(0);
    expect(chat.actions()).toEqual([{ action: 'send', channel: 'team', text: 'the answer', replyTo: '1' }]);
    expect(chat.field().value).toBe('');
    expect(document.querySelector('.server-chat-reply-draft')).toBeNull();
    expect(chat.reads()).toBe(2);
  });

  it('keeps what was typed while it was under way, and sends one at a time', async () => {
    const chat = await showChat();
    const held = chat.backend.hold(ACTION);
    chat.type('first');
    chat.key('Enter');
    chat.key('Enter');
    chat.type('first and more');
    await elapse(0);
    held.release();
    await elapse(0);
    expect(chat.actions()).toHaveLength(1);
    expect(chat.field().value).toBe('first and more');
  });

  it('with interactions off leaves an open reply bar but sends nothing until it is cancelled', async () => {
    const chat = await replyingTo();
    chat.answerHistory(snapshot([record(1), record(2)], { moderate: false, interactions: false }));
    await elapse(10_000);
    expect(chat.inRow(1, 'Reply')).toBeNull();
    expect(chat.inRow(1, 'Heart reaction')).toBeNull();
    chat.type('hello');
    chat.key('Enter');
    await elapse(0);
    expect(chat.sendButton().disabled).toBe(true);
    expect(chat.actions()).toEqual([]);
    chat.key('Escape');
    chat.key('Enter');
    await elapse(0);
    expect(chat.actions()).toEqual([{ action: 'send', channel: 'team', text: 'hello' }]);
  });
});

describe('a heart', () => {
  it('shows the requested state ahead of the backend, disabled, then the record again', async () => {
    const chat = await showChat(snapshot([record(1, { hearts: 3 })]));
    const held = chat.backend.hold(ACTION);
    await chat.press('Heart reaction');
    expect(chat.heartOf(1)).toEqual({ pressed: 'true', count: '4', disabled: true });
    await chat.press('Heart reaction');
    chat.answerHistory(snapshot([record(1, { hearts: 4, hearted: true })]));
    held.release();
    await elapse(0);
    expect(chat.actions()).toEqual([{ action: 'heart', channel: 'team', id: '1', active: true }]);
    expect(chat.reads()).toBe(2);
    expect(chat.heartOf(1)).toEqual({ pressed: 'true', count: '4', disabled: false });
  });

  it.each<{ what: string; reply: Reply; reads: number }>([
    { what: 'a failed status, then reads', reply: { status: 500 }, reads: 2 },
    { what: 'no network, without a read', reply: 'network', reads: 1 },
  ])('says "Reaction could not be saved." after $what', async ({ reply, reads }) => {
    const chat = await showChat(snapshot([record(1, { hearts: 1, hearted: true })]));
    chat.backend.answerNext(ACTION, reply);
    await chat.press('Heart reaction');
    expect(chat.actions()).toEqual([{ action: 'heart', channel: 'team', id: '1', active: false }]);
    expect(chat.error()).toBe('Reaction could not be saved.');
    expect(chat.backend.count(HISTORY)).toBe(reads);
    expect(chat.heartOf(1)).toEqual({ pressed: 'true', count: '1', disabled: false });
  });
});
