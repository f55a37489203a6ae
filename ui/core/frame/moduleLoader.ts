// Module views that live in their own chunks. Each is fetched the first time
// it is needed (its rules are in the page's one stylesheet from the start),
// and the loaded view is kept for the rest of the page's life. A view added by a later module is one
// more line in `moduleViews`, typed by its line in `ModuleViews`.
import type { ComponentType } from 'preact';
import type { GameServerStatus } from '../dashboard/status';

/** What the infrastructure view shows: the Dashboard's panel, the Servers page or the Logs page. */
export type InfrastructureMode = 'overview' | 'servers' | 'logs';

/** Every input the frame can hand a module view; each view takes a few of them. */
export interface HostInputs {
  staff: true;
  query: string;
  refresh: number;
  mode: InfrastructureMode;
  server: GameServerStatus;
}

/** Exactly the inputs named: whoever hands them over can neither leave one out nor add another. */
type Takes<Input extends keyof HostInputs> = Pick<HostInputs, Input> & {
  [Other in Exclude<keyof HostInputs, Input>]?: never;
};

/** The module views, each with the host inputs it takes. */
interface ModuleViews {
  Communication: Takes<never>;
  Infrastructure: Takes<'mode' | 'server'>;
  Releases: Takes<'query' | 'refresh'>;
  Security: Takes<'staff'>;
  News: Takes<'staff'>;
  Chat: Takes<never>;
  Boards: Takes<never>;
  Tickets: Takes<'staff'>;
  Reports: Takes<'staff'>;
  Recruitment: Takes<'staff'>;
  Staff: Takes<never>;
}

export type ViewName = keyof ModuleViews;
export type InputsOf<Name extends ViewName> = ModuleViews[Name];
export type ModuleView<Name extends ViewName> = ComponentType<InputsOf<Name>>;

/** One module view's files: fetched once, then kept. */
interface LoadableView<Name extends ViewName> {
  /** The view once its files are in the page. */
  loaded?: ModuleView<Name>;
  /** Fetches the files; a failed fetch is not remembered, so the next visit tries again. */
  load(): Promise<ModuleView<Name>>;
}

/** A view that asks for an input its line in `ModuleViews` does not name fails to compile here. */
function loadable<Name extends ViewName>(fetch: () => Promise<{ default: ModuleView<Name> }>): LoadableView<Name> {
  let pending: Promise<ModuleView<Name>> | undefined;
  const entry: LoadableView<Name> = {
    load() {
      if (entry.loaded) return Promise.resolve(entry.loaded);
      pending ??= fetch().then(
        (module) => {
          entry.loaded = module.default;
          pending = undefined;
          return module.default;
        },
        (failure: unknown) => {
          pending = undefined;
          throw failure;
        },
      );
      return pending;
    },
  };
  return entry;
}

const moduleViews: { [Name in ViewName]?: LoadableView<Name> } = {
  Communication: loadable(() => import('../../modules/communication/Communication')),
  Infrastructure: loadable(() => import('../../modules/infrastructure/Infrastructure')),
  Releases: loadable(() => import('../../modules/releases/Releases')),
  News: loadable(() => import('../../modules/news/News')),
  Boards: loadable(() => import('../../modules/boards/Boards')),
  Chat: loadable(() => import('../../modules/chat/Chat')),
  Tickets: loadable(() => import('../../modules/tickets/Tickets')),
  Reports: loadable(() => import('../../modules/reports/Reports')),
  Recruitment: loadable(() => import('../../modules/recruitment/Recruitment')),
  Security: loadable(() => import('../../modules/security/Security')),
  Staff: loadable(() => import('../../modules/staff/Staff')),
};

/** The views the frame shows as soon as it appears: the notices in the top bar and the Dashboard's infrastructure panel. */
export const FRAME_VIEWS: readonly ViewName[] = ['Communication', 'Infrastructure'];

export const hasModule = (name: ViewName): boolean => moduleViews[name] !== undefined;

/** The view if its files are already in the page. */
export const loadedModule = <Name extends ViewName>(name: Name): ModuleView<Name> | undefined => moduleViews[name]?.loaded;

/** Fetches a view's files once. */
export function loadModule<Name extends ViewName>(name: Name): Promise<ModuleView<Name>> {
  return moduleViews[name]?.load() ?? Promise.reject(new Error(`No module view named ${name}`));
}

/** Starts fetching the views of `FRAME_VIEWS`. */
export function prefetchFrameViews(): void {
  for (const name of FRAME_VIEWS) if (hasModule(name)) loadModule(name).catch(() => undefined);
}
