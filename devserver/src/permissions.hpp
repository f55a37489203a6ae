#pragma once
// Every permission the devserver knows, by name. Routes ask for these, the
// seeded roles grant them, and the route sweep test checks that no route asks
// for one that no role can grant. A new permission is one line here and one
// in `all`.
#include <array>
#include <string_view>

namespace tessaron::permission {

// Every staff-only route needs this one on top of its own.
inline constexpr std::string_view staff_access = "staff.access";
inline constexpr std::string_view servers_read = "servers.read";
inline constexpr std::string_view servers_manage = "servers.manage";
inline constexpr std::string_view releases_manage = "releases.manage";
inline constexpr std::string_view users_read = "users.read";
inline constexpr std::string_view roles_manage = "roles.manage";
inline constexpr std::string_view audit_read = "audit.read";
inline constexpr std::string_view logs_read = "logs.read";
inline constexpr std::string_view players_read = "players.read";
inline constexpr std::string_view players_email = "players.email";
inline constexpr std::string_view players_notes = "players.notes";
inline constexpr std::string_view punishments_create = "punishments.create";
inline constexpr std::string_view punishments_revoke = "punishments.revoke";
inline constexpr std::string_view tickets_read = "tickets.read";
inline constexpr std::string_view tickets_manage = "tickets.manage";
inline constexpr std::string_view reports_read = "reports.read";
inline constexpr std::string_view reports_manage = "reports.manage";
inline constexpr std::string_view chat_read = "chat.read";
inline constexpr std::string_view chat_write = "chat.write";
// Hide and restore any chat message.
inline constexpr std::string_view chat_moderate = "chat.moderate";
inline constexpr std::string_view news_manage = "news.manage";
inline constexpr std::string_view host_read = "host.read";
inline constexpr std::string_view host_manage = "host.manage";
inline constexpr std::string_view boards_read = "boards.read";
inline constexpr std::string_view boards_manage = "boards.manage";
inline constexpr std::string_view recruitment_manage = "recruitment.manage";

// In the order the seeded roles list them.
inline constexpr std::array all = {
    staff_access,  servers_read,  servers_manage,     releases_manage,    users_read,   roles_manage,
    audit_read,    logs_read,     players_read,       players_email,      players_notes, punishments_create,
    punishments_revoke, tickets_read, tickets_manage, reports_read,       reports_manage, chat_read,
    chat_write,    news_manage,   host_read,          host_manage,        boards_read,  boards_manage,
    recruitment_manage, chat_moderate};

}  // namespace tessaron::permission
