#pragma once
#include <atomic>

#include <boost/asio/io_context.hpp>

#include "cors.hpp"
#include "database.hpp"
#include "hub.hpp"
#include "instance_agent.hpp"
#include "options.hpp"
#include "rate_limiter.hpp"
#include "reset_list.hpp"
#include "router.hpp"
#include "sim_clock.hpp"
#include "test_control.hpp"
#include "worker_pool.hpp"

namespace tessaron {

// Everything a request handler may reach, owned by the Server.
struct Services {
  Services(ServerOptions server_options, boost::asio::io_context& io);

  ServerOptions options;
  bool loopback_listener;  // then only loopback host names are answered
  Database db;
  SimClock clock;
  Hub hub;
  CorsPolicy cors;
  RateLimiter login_failures;  // keyed by the account, or by the unknown login lower-cased
  RateLimiter peer_failures;   // keyed by the peer address
  TestControl test_control;
  InstanceAgent instances;  // the game-server instances and their processes
  WorkerPool workers;  // password hashing, off the network thread
  Router router;       // REST routes, relative to /api/v1
  Router test_router;  // /__test/ routes, only with --test-control
  // Every service above that holds state joins in the constructor; a new one with one line.
  ResetList resets;
  std::atomic<bool> stopping{false};
  std::atomic<std::size_t> open_connections{0};  // HTTP and WebSocket, see ConnectionSlot
};

}  // namespace tessaron
