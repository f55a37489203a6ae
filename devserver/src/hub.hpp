#pragma once
#include <boost/beast/websocket/rfc6455.hpp>

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "api_types.hpp"

namespace tessaron {

class WebSocketSession;

// The signed-in WebSockets. Resources announce changes through it; it copies
// its list under the lock and sends after releasing it.
class Hub {
 public:
  void join(const std::shared_ptr<WebSocketSession>& session);
  void leave(const WebSocketSession* session);
  // Sends {"type":"change","resource":resource, ...detail} to every socket.
  void signal_change(const std::string& resource, const json& detail = json::object());
  void broadcast(const std::string& text);
  // Closes every socket with `code`.
  void close_all(boost::beast::websocket::close_code code);
  // Closes the sockets opened with these sign-in sessions.
  void close_sessions_of(const std::string& session_id);
  std::size_t size() const;

 private:
  std::vector<std::shared_ptr<WebSocketSession>> snapshot() const;

  mutable std::mutex mutex_;
  std::unordered_map<const WebSocketSession*, std::weak_ptr<WebSocketSession>> sessions_;
};

}  // namespace tessaron
