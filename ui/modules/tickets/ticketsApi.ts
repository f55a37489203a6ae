// The tickets as "/cases/tickets" sends them, and the bodies of the actions on them.
import { caseId, recordsIn, textOr, textsIn, type CaseRecord } from '../../core/services';

export const TICKETS_PATH = '/cases/tickets';

export const TICKET_STATUSES = ['OPEN', 'IN PROGRESS', 'WAITING FOR PLAYER', 'WAITING FOR SUPPORT', 'RESOLVED', 'CLOSED'] as const;

/** A picture can be at most 1 MiB. */
export const PICTURE_LIMIT_BYTES = 1_048_576;

export interface TicketMessage {
  author: string;
  at: string;
  text: string;
  internal: boolean;
  attachment?: string;
  filename: string;
}

export interface Ticket extends CaseRecord {
  subject: string;
  player: string;
  priority: string;
  punishment: string;
  assigned: string;
  messages: TicketMessage[];
  audit: string[];
}

/** A picture attached to the composer: its file name and its data URL. */
export interface Picture {
  name: string;
  url: string;
}

/** The composer's reply: text, the internal-note flag and the attached picture. */
export interface Draft {
  text: string;
  internal: boolean;
  picture?: Picture;
}

export const EMPTY_DRAFT: Draft = { text: '', internal: false };

const readMessage = (entry: Record<string, unknown>): TicketMessage => ({
  author: textOr(entry.author, ''),
  at: textOr(entry.at, ''),
  text: textOr(entry.text, ''),
  internal: entry.internal === true,
  attachment: textOr(entry.attachment, undefined),
  filename: textOr(entry.filename, ''),
});

/** A ticket as sent, each member read by its type; nothing without an id. */
export function readTicket(entry: Record<string, unknown>): Ticket | undefined {
  const id = caseId(entry.id);
  if (id === undefined) return undefined;
  return {
    id,
    subject: textOr(entry.subject, ''),
    player: textOr(entry.player, ''),
    status: textOr(entry.status, ''),
    priority: textOr(entry.priority, ''),
    punishment: textOr(entry.punishment, ''),
    assigned: textOr(entry.assigned, ''),
    messages: recordsIn(entry.messages).map(readMessage),
    audit: textsIn(entry.audit),
  };
}

/** What the search looks in. */
export const ticketSearchText = (ticket: Ticket) => `${ticket.id} ${ticket.subject} ${ticket.player}`;

export const replyBody = (id: Ticket['id'], { text, internal, picture }: Draft) => ({
  action: 'reply',
  id,
  text,
  internal,
  ...(picture && { filename: picture.name, attachment: picture.url }),
});

export const statusBody = (id: Ticket['id'], status: string) => ({ id, action: 'status', status });
export const priorityBody = (id: Ticket['id'], priority: string) => ({ id, action: 'priority', priority });
export const claimBody = (id: Ticket['id'], assigned: string) => ({ id, action: 'claim', assigned, status: 'IN PROGRESS' });

/** The file's content as a data URL. */
export function readDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('The file could not be read.'));
    reader.readAsDataURL(file);
  });
}
