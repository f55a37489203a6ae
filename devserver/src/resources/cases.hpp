#pragma once
// What tickets.cpp and reports.cpp share: the priorities, the pictures that
// come with a case, and the audit lines the server writes for every change.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "api_types.hpp"
#include "database.hpp"
#include "router.hpp"
#include "services.hpp"

namespace tessaron {

inline constexpr std::array<std::string_view, 4> case_priorities = {"LOW", "NORMAL", "HIGH", "URGENT"};
inline constexpr std::array<std::string_view, 6> ticket_statuses = {
    "OPEN", "IN PROGRESS", "WAITING FOR PLAYER", "WAITING FOR SUPPORT", "RESOLVED", "CLOSED"};
inline constexpr std::array<std::string_view, 4> report_statuses = {"OPEN", "INVESTIGATING", "RESOLVED", "DISMISSED"};
inline constexpr std::array<std::string_view, 5> report_categories = {"Cheating", "Harassment", "Griefing", "Scam",
                                                                       "Other"};

inline constexpr std::size_t picture_limit_bytes = 1'048'576;

struct Picture {
  std::string content_type;  // from the bytes' signature: image/png, image/jpeg or image/webp
  std::string bytes;
};

// The picture of a base64 data URL. The type it declares is ignored: the
// bytes' signature decides. 400 for a malformed URL, 413 beyond 1 MiB
// decoded, 415 for bytes that are no PNG, JPEG or WebP.
Picture read_picture(std::string_view data_url);
// The picture's type read from its first bytes; empty when it is none of the three.
std::string_view picture_type(std::string_view bytes);

// `bytes` as a base64 data URL of `content_type`.
std::string data_url(std::string_view content_type, std::string_view bytes);

std::int64_t store_picture(Database& db, const Picture& picture);
// The stored picture as a data URL, or nothing for no picture.
std::optional<std::string> picture_data_url(Database& db, std::optional<std::int64_t> picture_id);

// Appends "TIME · WHO · WHAT" to the case's history.
void append_audit(Database& db, std::string_view kind, std::int64_t case_id, std::string_view actor,
                  std::string_view what, std::int64_t now_ms);
json audit_lines(Database& db, std::string_view kind, std::int64_t case_id);

// Runs `apply` and writes its audit line in one transaction.
template <class Change>
void change_case(RequestContext& ctx, std::string_view kind, std::int64_t case_id, std::string_view what,
                 Change&& apply) {
  auto& s = ctx.services;
  Transaction transaction(s.db);
  apply(s.db);
  append_audit(s.db, kind, case_id, ctx.caller().username, what, s.clock.now_ms());
  transaction.commit();
}

}  // namespace tessaron
