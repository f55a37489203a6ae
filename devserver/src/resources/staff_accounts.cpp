// Who is on the staff and what administrators did: /staff/users,
// /staff/roles and /staff/audit, read-only, from the accounts, the roles and
// the audit trail that the router writes for every change.
#include "permissions.hpp"
#include "services.hpp"
#include "time_text.hpp"

namespace tessaron {
namespace {

constexpr int audit_limit = 200;

// The names a column of `GROUP_CONCAT(..., char(31))` joined.
json split_names(const std::string& joined) {
  json names = json::array();
  // Without this return the last push below would turn an empty string into a list with one empty
  // name.
  if (joined.empty()) return names;
  std::size_t start = 0;
  // Each round takes the text up to the next separator, and what follows the last one is pushed
  // after the loop. "a\x1fb" gives "a" while start moves from 0 to 2, then "b".
  for (std::size_t end; (end = joined.find('\x1f', start)) != std::string::npos; start = end + 1) {
    names.push_back(joined.substr(start, end - start));
  }
  names.push_back(joined.substr(start));
  return names;
}

ApiResponse list_users(RequestContext& ctx) {
  // Staff are the accounts that one of their roles lets into the console.
  auto rows = ctx.services.db.query(
      "SELECT a.id, a.username, a.email, a.password_hash IS NOT NULL, "
      "  (SELECT GROUP_CONCAT(name, char(31)) FROM (SELECT r.name FROM account_roles ar JOIN roles r "
      "     ON r.id = ar.role_id WHERE ar.account_id = a.id ORDER BY r.level DESC, r.name)) "
      "FROM accounts a WHERE EXISTS (SELECT 1 FROM account_roles ar JOIN role_permissions rp "
      "  ON rp.role_id = ar.role_id WHERE ar.account_id = a.id AND rp.permission = ?) "
      "ORDER BY a.username",
      permission::staff_access);
  json users = json::array();
  while (rows.next()) {
    // The roles were sorted in the inner select, highest level first and then by name, before
    // being joined. The status rests on column 3 alone: an account with a password hash is active,
    // one without is disabled.
    users.push_back({{"id", rows.text(0)},
                     {"username", rows.text(1)},
                     {"email", rows.text(2)},
                     {"roles", split_names(rows.is_null(4) ? "" : rows.text(4))},
                     {"status", rows.integer(3) != 0 ? "active" : "disabled"}});
  }
  return ApiResponse::of({{"users", users}});
}

ApiResponse list_roles(RequestContext& ctx) {
  // GROUP_CONCAT over no rows is NULL, so a role without permissions arrives with NULL in column 3
  // and gets an empty list below.
  auto rows = ctx.services.db.query(
      "SELECT r.id, r.name, r.level, (SELECT GROUP_CONCAT(permission, char(31)) FROM role_permissions "
      "WHERE role_id = r.id) FROM roles r ORDER BY r.level DESC, r.name");
  json roles = json::array();
  while (rows.next()) {
    roles.push_back({{"id", std::to_string(rows.integer(0))},
                     {"name", rows.text(1)},
                     {"level", rows.integer(2)},
                     {"permissions", split_names(rows.is_null(3) ? "" : rows.text(3))}});
  }
  return ApiResponse::of({{"roles", roles}});
}

ApiResponse list_audit(RequestContext& ctx) {
  // The left join keeps entries that have no matching account row; their actor is null in the
  // answer. Entries of the same time are ordered by id, so the cut at audit_limit doesn't depend
  // on how the database happens to return ties.
  auto rows = ctx.services.db.query(
      "SELECT e.id, e.created_at, a.username, e.action FROM staff_audit e LEFT JOIN accounts a ON a.id = e.account_id "
      "ORDER BY e.created_at DESC, e.id DESC LIMIT ?",
      audit_limit);
  json events = json::array();
  while (rows.next()) {
    events.push_back({{"id", std::to_string(rows.integer(0))},
                      {"created_at", iso_time(rows.integer(1))},
                      {"actor", rows.is_null(2) ? json() : json(rows.text(2))},
                      {"action", rows.text(3)}});
  }
  return ApiResponse::of({{"events", events}});
}

}  // namespace

// Each list has its own permission on top of staff access, so being allowed to read the users
// doesn't open the roles or the audit.
void register_staff_accounts(Router& router) {
  router.add({http::verb::get, "/staff/users", Require::staff(permission::users_read), list_users});
  router.add({http::verb::get, "/staff/roles", Require::staff(permission::roles_manage), list_roles});
  router.add({http::verb::get, "/staff/audit", Require::staff(permission::audit_read), list_audit});
}

}  // namespace tessaron
