// Unit tests draw icons with this stand-in for `lucide-preact`: loading the
// real set costs about 0.65 s a test file. Each icon is an empty <svg> with
// lucide's classes, size and the given attributes. An icon the views start
// to import is one more line here.
import type { JSX } from 'preact';

type IconProps = JSX.IntrinsicElements['svg'] & { size?: number | string };

export function createLucideIcon(name: string, _drawing?: unknown) {
  return function Icon({ size = 24, class: classes, ...rest }: IconProps) {
    return <svg class={['lucide', `lucide-${name}`, classes].filter(Boolean).join(' ')} width={size} height={size} {...rest} />;
  };
}

export const ArrowLeft = createLucideIcon('arrow-left');
export const ArrowUpRight = createLucideIcon('arrow-up-right');
export const Box = createLucideIcon('box');
export const ChartNoAxesCombined = createLucideIcon('chart-no-axes-combined');
export const ChevronDown = createLucideIcon('chevron-down');
export const CircleQuestionMark = createLucideIcon('circle-question-mark');
export const ClipboardList = createLucideIcon('clipboard-list');
export const Clock3 = createLucideIcon('clock-3');
export const Flag = createLucideIcon('flag');
export const Gamepad2 = createLucideIcon('gamepad-2');
export const Kanban = createLucideIcon('kanban');
export const LayoutDashboard = createLucideIcon('layout-dashboard');
export const LockOpen = createLucideIcon('lock-open');
export const MessageCircle = createLucideIcon('message-circle');
export const Package = createLucideIcon('package');
export const Plus = createLucideIcon('plus');
export const RefreshCw = createLucideIcon('refresh-cw');
export const ScrollText = createLucideIcon('scroll-text');
export const Search = createLucideIcon('search');
export const Server = createLucideIcon('server');
export const Settings = createLucideIcon('settings');
export const ShieldCheck = createLucideIcon('shield-check');
export const ShieldExclamationPoint = createLucideIcon('shield-exclamation-point');
export const Ticket = createLucideIcon('ticket');
export const Users = createLucideIcon('users');
export const X = createLucideIcon('x');
