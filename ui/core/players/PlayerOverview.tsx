import { languageName } from './formats';
import type { Account, PlayerSummary } from './playersApi';

interface Props {
  accountId: string;
  player: PlayerSummary | undefined;
  account: Account;
}

const shown = (value: string | undefined, missing: string): string => (value === undefined || value === '' ? missing : value);

/** The account's profile: list fields where the list answer has the account, fall-back texts where not. */
export function PlayerOverview({ accountId, player, account }: Props) {
  const lines: Array<[string, string]> = [
    ['Account ID: ', accountId],
    ['Email: ', shown(player?.email, 'Restricted / unavailable')],
    ['Rank: ', shown(player?.rank, '—')],
    ['Staff role: ', shown(player?.staffRole, '—')],
    ['Minecraft UUID: ', shown(player?.minecraftUuid, 'Not linked')],
    ['Minecraft name: ', shown(player?.minecraftName, 'Not linked')],
    ['Hub language: ', languageName(account.language)],
    ['Ostrel connection: ', shown(account.connection, 'Unavailable')],
  ];
  return (
    <div class="player-field">
      {lines.map(([label, value]) => (
        <p key={label}>
          {label}
          {value}
        </p>
      ))}
    </div>
  );
}
