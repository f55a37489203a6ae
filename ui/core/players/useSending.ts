import { useEffect, useRef, useState } from 'preact/hooks';

interface Sending {
  /** The account open now; an outcome for another one is not shown. */
  selected: string;
  onStart: () => void;
  onFailure: (failure: unknown) => void;
  /** After a success, even when the account was left meanwhile. */
  reread: () => Promise<unknown>;
}

/**
 * Sends one action at a time for the open account: nothing while another
 * runs or no account is open. A failure is shown only while its account is
 * still open; a success closes what asked for it and re-reads before the
 * next action may start.
 */
export function useSending({ selected, onStart, onFailure, reread }: Sending) {
  const [submitting, setSubmitting] = useState(false);
  const live = useRef({ selected, sending: false, shown: true }).current;
  live.selected = selected;
  useEffect(
    () => () => {
      live.shown = false;
    },
    [live],
  );

  /** Sends `action`; `onSent` follows its success while its account is still open. */
  async function send(action: (accountId: string) => Promise<unknown>, onSent: () => void) {
    if (live.sending || live.selected === '') return;
    const accountId = live.selected;
    const stillOpen = () => live.shown && live.selected === accountId;
    live.sending = true;
    setSubmitting(true);
    onStart();
    try {
      try {
        await action(accountId);
      } catch (failure) {
        if (stillOpen()) onFailure(failure);
        return;
      }
      if (stillOpen()) onSent();
      await reread();
    } finally {
      live.sending = false;
      if (live.shown) setSubmitting(false);
    }
  }

  /** Keeps `live.selected` ahead of the next render for an outcome that arrives before it. */
  const follow = (accountId: string) => {
    live.selected = accountId;
  };

  return { submitting, send, follow };
}
