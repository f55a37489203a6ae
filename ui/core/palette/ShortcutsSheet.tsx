import { Modal } from '../dialog/Modal';
import { commandKeyName } from '../keys';

interface Shortcut {
  keys: string;
  does: string;
}

/** Every key the console answers to, with the platform's command modifier named as its keyboard shows it. */
export function consoleShortcuts(command = commandKeyName()): Shortcut[] {
  return [
    { keys: `${command}+K`, does: 'Open the command palette' },
    { keys: '?', does: 'Show these keyboard shortcuts (outside text fields)' },
    { keys: 'Escape', does: 'Close a dialog, menu or find bar; cancel a chat reply' },
    { keys: `${command}+F`, does: "Find in a server console's output" },
    { keys: 'Enter, Shift+Enter', does: 'Next and previous match of the find bar' },
    { keys: 'Up, Down', does: "Earlier and later commands in a server console's command field" },
    { keys: 'Enter, Shift+Enter', does: 'Send a chat message; start a new line in it' },
    { keys: 'Ctrl+Left, Ctrl+Right', does: 'Move a board task to the column before or after' },
    { keys: 'Arrow keys, Home, End', does: 'Move between tabs, and between the rows of the players list' },
    { keys: `${command}+W`, does: 'Close the window' },
    { keys: `${command}+M`, does: 'Minimise the window' },
    { keys: `${command}+Q`, does: 'Quit' },
  ];
}

/** The dialog listing the console's keyboard shortcuts. */
export function ShortcutsSheet({ onClose }: { onClose: () => void }) {
  return (
    <Modal class="palette palette-sheet" labelledBy="shortcuts-title" onClose={onClose}>
      <h2 id="shortcuts-title">Keyboard shortcuts</h2>
      <table class="palette-shortcuts">
        <tbody>
          {consoleShortcuts().map(({ keys, does }) => (
            <tr key={keys + does}>
              <th scope="row">
                {keys.split(', ').map((key) => (
                  <kbd key={key}>{key}</kbd>
                ))}
              </th>
              <td>{does}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <button type="button" class="secondary" onClick={onClose}>
        Close
      </button>
    </Modal>
  );
}
