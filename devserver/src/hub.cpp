/*
 * Keeps the set of live WebSocket sessions and fans messages out to them. The map holds weak
 * pointers, so being listed here does not keep a session alive. Every sending or closing path
 * first takes a snapshot of strong pointers under the mutex and then calls the sessions without
 * it, so a session may call leave from inside such a call without deadlock.
 */
#include "hub.hpp"

#include "websocket_session.hpp"

namespace tessaron {

void Hub::join(const std::shared_ptr<WebSocketSession>& session) {
  std::lock_guard lock(mutex_);
  sessions_[session.get()] = session;
}

void Hub::leave(const WebSocketSession* session) {
  std::lock_guard lock(mutex_);
  sessions_.erase(session);
}

// Counts entries, including a session that has expired but not yet been removed by leave.
std::size_t Hub::size() const {
  std::lock_guard lock(mutex_);
  return sessions_.size();
}

std::vector<std::shared_ptr<WebSocketSession>> Hub::snapshot() const {
  std::vector<std::shared_ptr<WebSocketSession>> live;
  std::lock_guard lock(mutex_);
  live.reserve(sessions_.size());
  for (const auto& [key, weak] : sessions_) {
    if (auto session = weak.lock()) live.push_back(std::move(session));
  }
  return live;
}

void Hub::broadcast(const std::string& text) {
  // One immutable string is shared by all recipients instead of one copy each.
  const auto message = std::make_shared<const std::string>(text);
  for (const auto& session : snapshot()) session->send(message);
}

void Hub::signal_change(const std::string& resource, const json& detail) {
  // A detail that is not an object is dropped. The two fixed keys are set last, so they win over
  // equal keys in the detail.
  json message = detail.is_object() ? detail : json::object();
  message["type"] = "change";
  message["resource"] = resource;
  // With replace, invalid UTF-8 in the detail becomes a replacement character instead of an
  // exception.
  broadcast(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void Hub::close_all(boost::beast::websocket::close_code code) {
  for (const auto& session : snapshot()) session->close(code);
}

void Hub::close_sessions_of(const std::string& session_id) {
  for (const auto& session : snapshot()) {
    if (session->sign_in_session() == session_id) session->close(boost::beast::websocket::close_code::policy_error);
  }
}

}  // namespace tessaron
