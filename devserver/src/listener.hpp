#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/error.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

namespace tessaron {

struct Services;

// Counts one open connection for as long as it lives, HTTP or WebSocket.
class ConnectionSlot {
 public:
  explicit ConnectionSlot(std::atomic<std::size_t>& count) : count_(&count) { ++*count_; }
  ConnectionSlot(ConnectionSlot&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(ConnectionSlot&&) = delete;
  ~ConnectionSlot() {
    if (count_) --*count_;
  }

 private:
  std::atomic<std::size_t>* count_;
};

// Accepts connections and starts an HTTP session on its own strand for each.
// Past its cap it closes a new connection at once; when accepting fails (no
// descriptors left) it pauses before the next try and says so once.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds at once, so that port() is known before run(); throws when it cannot.
  Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, Services& services);
  void run();
  void stop();
  unsigned short port() const { return port_; }
  std::size_t max_connections() const { return max_connections_; }

  static constexpr std::chrono::milliseconds pause_after_failure{100};

 private:
  void accept();
  void on_accept(boost::beast::error_code ec, boost::asio::ip::tcp::socket socket);
  // One log line when a run of refused or failed accepts begins.
  void note_trouble(std::string_view what);

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::steady_timer pause_;
  Services& services_;
  unsigned short port_ = 0;
  std::size_t max_connections_;
  bool in_trouble_ = false;
};

}  // namespace tessaron
