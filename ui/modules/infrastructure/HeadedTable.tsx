// The server screens' tables: a row of column heads over the rows given.
import type { ComponentChildren } from 'preact';

export function HeadedTable({ heads, children }: { heads: readonly string[]; children: ComponentChildren }) {
  return (
    <table class="infra-file-table">
      <thead>
        <tr>
          {heads.map((head) => (
            <th key={head} scope="col">
              {head}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>{children}</tbody>
    </table>
  );
}
