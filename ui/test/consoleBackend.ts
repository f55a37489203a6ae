// The backend as the whole console meets it: healthy, with a signed-in
// administrator, answering the core's calls.
import { fakeBackend, ok, type Call, type Reply } from './fakeBackend';

export const ALL_PERMISSIONS = ['servers.read', 'servers.manage', 'releases.manage', 'users.read', 'roles.manage', 'audit.read'];

export function consoleBackend() {
  let logins = 0;
  const usual = (call: Call): Reply => {
    switch (call.path) {
      case '/auth/login':
        logins += 1;
        return ok({ token: `token-${logins}` });
      case '/staff/access':
        return ok({ ok: true });
      case '/auth/me':
        return ok({ username: 'admin', roles: ['admin'], email: 'admin@example.net' });
      case '/auth/permissions':
        return ok({ permissions: ALL_PERMISSIONS });
      case '/auth/logout':
        return { status: 204 };
      case '/health':
        return ok({ database: 'connected' });
      case '/staff/overview':
        return ok({ tickets: 2, reports: 3, registered: 150 });
      case '/staff/game/server':
        return ok({ state: 'online', onlinePlayers: 7, maxPlayers: 20, minecraftVersion: '1.21.4' });
      case '/communication?notices=1':
        return ok({ notices: [] });
      default:
        return { status: 404, body: { error: 'Not found' } };
    }
  };
  return fakeBackend(usual);
}
