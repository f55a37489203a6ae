#pragma once
// What releases and News share: publishing an article, telling every active
// account, the article history, and the publications that fall due on the
// devserver's clock.
#include <cstdint>
#include <string>
#include <string_view>

namespace tessaron {

class Database;
struct Services;

// Writes the history entry of a change of `article`: its revision and status as stored now.
void record_article_change(Database& db, std::int64_t article, std::int64_t now, std::string_view actor,
                           std::string_view action);
// A Published "News" article; its id.
std::int64_t publish_article(Database& db, std::int64_t now, std::string_view actor, const std::string& title,
                             const std::string& body);
// One unread notice for every account that can sign in; how many.
int notify_active_accounts(Database& db, std::int64_t now, const std::string& text);
// Publishes the queued releases and the scheduled articles whose time has come.
void publish_due(Services& services);

}  // namespace tessaron
