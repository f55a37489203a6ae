#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <string>

#include "options.hpp"

namespace tessaron {

struct Services;
class Listener;

// The devserver: opens and migrates the database, seeds it, registers the
// routes and binds the listener. run() serves on the calling thread until stop().
class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();

  unsigned short port() const;
  void run();
  // Graceful stop, from any thread: no new connections, WebSockets closed with
  // "going away", answers in progress get the grace period, then run() returns.
  void stop();
  Services& services() { return *services_; }

 private:
  // Before the services: their instances' descriptors and timers belong to it.
  boost::asio::io_context io_{1};
  std::unique_ptr<Services> services_;
  std::shared_ptr<Listener> listener_;
  boost::asio::steady_timer grace_{io_};
};

bool is_loopback_address(const std::string& address);

}  // namespace tessaron
