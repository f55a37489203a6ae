// The console's pages in sidebar order, with their icons and the line shown
// under each page title.
import {
  ChartNoAxesCombined,
  ClipboardList,
  Flag,
  Gamepad2,
  Kanban,
  LayoutDashboard,
  MessageCircle,
  Package,
  ScrollText,
  Server,
  Settings,
  Ticket,
  Users,
  type LucideIcon,
} from 'lucide-preact';
import { hasPermission, type StaffProfile } from '../session/SessionContext';

export type ModuleName =
  | 'Dashboard'
  | 'Analytics'
  | 'Servers'
  | 'Releases'
  | 'Logs'
  | 'Boards'
  | 'Chat'
  | 'Ticket'
  | 'Recruitments'
  | 'Reports'
  | 'Players'
  | 'Users'
  | 'Settings'
  | 'News';

export interface NavEntry {
  name: ModuleName;
  Icon: LucideIcon;
  description: string;
}

export const NAVIGATION: readonly NavEntry[] = [
  { name: 'Dashboard', Icon: LayoutDashboard, description: 'Overview of your network and infrastructure.' },
  { name: 'Analytics', Icon: ChartNoAxesCombined, description: 'Monitor player activity and network performance.' },
  { name: 'Servers', Icon: Server, description: 'Manage your connected server infrastructure.' },
  { name: 'Releases', Icon: Package, description: 'Prepare coordinated VELMORA updates.' },
  { name: 'Logs', Icon: ScrollText, description: 'Monitor system events and administrative activity.' },
  { name: 'Boards', Icon: Kanban, description: 'Organize internal tasks and team operations.' },
  // The chat page has no page heading, so no description.
  { name: 'Chat', Icon: MessageCircle, description: '' },
  { name: 'Ticket', Icon: Ticket, description: 'Manage player support requests.' },
  { name: 'Recruitments', Icon: ClipboardList, description: 'Review team applications.' },
  { name: 'Reports', Icon: Flag, description: 'Investigate player reports.' },
  { name: 'Players', Icon: Gamepad2, description: 'Manage registered player accounts.' },
  { name: 'Users', Icon: Users, description: 'Manage staff accounts, roles and permissions.' },
  { name: 'Settings', Icon: Settings, description: 'Configure your management environment.' },
];

/** The sidebar's entries for this profile: `Releases` only with `releases.manage`. */
export function sidebarEntries(profile: StaffProfile | undefined): NavEntry[] {
  return NAVIGATION.filter((entry) => entry.name !== 'Releases' || hasPermission(profile, 'releases.manage'));
}

/** The line under a page title; `News` has an empty one. */
export function describeModule(name: ModuleName): string {
  return NAVIGATION.find((entry) => entry.name === name)?.description ?? '';
}
