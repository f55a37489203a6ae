/*
 * Builds the server from its options, runs it on one io_context and shuts it down in stages. The
 * Server constructor checks the address, fills in default paths and creates Services, the state
 * shared by all parts; then it migrates and seeds the database, loads the instances, registers the
 * routes and starts listening. Services also lists the steps that put this state back on a reset.
 * run blocks until the io_context is stopped, which stop brings about after the instances have
 * ended and a grace period has passed.
 */
#include "server.hpp"

#include <boost/asio/post.hpp>

#include <stdexcept>

#include "listener.hpp"
#include "migrations.hpp"
#include "resources/resources.hpp"
#include "seed/seed.hpp"
#include "services.hpp"

namespace tessaron {

namespace net = boost::asio;

// The members below read options, not server_options, which has been moved from; options must
// therefore stay declared before them in the class.
Services::Services(ServerOptions server_options, net::io_context& io)
    : options(std::move(server_options)),
      loopback_listener(is_loopback_address(options.address)),
      db(options.database),
      cors(options.allowed_origins),
      login_failures(options.limits.login_failures, options.limits.login_window_ms),
      peer_failures(options.limits.peer_failures, options.limits.peer_window_ms),
      instances(io, db, clock,
                {options.data_folder, options.simulator, options.limits.instance_stop_grace, options.start_instances,
                 options.instance_commands}),
      workers(options.limits.password_workers, options.limits.password_queue) {

  // In this order: the demo data is seeded relative to the clock put back before it.
  resets.join([this] { clock.reset(); });
  resets.join([this] { reset_demo_data(db, options.demo_password, clock.now_ms()); });
  resets.join([this] { test_control.clear_faults(); });
  resets.join([this] { login_failures.clear(); });
  resets.join([this] { peer_failures.clear(); });
  resets.join([this] { instances.reset(); });
  resets.join([this] { hub.close_all(boost::beast::websocket::close_code::going_away); });
}

bool is_loopback_address(const std::string& address) {
  boost::system::error_code ec;
  const auto parsed = net::ip::make_address(address == "localhost" ? "127.0.0.1" : address, ec);
  return !ec && parsed.is_loopback();
}

Server::Server(ServerOptions options) {
  if (options.test_control && !is_loopback_address(options.address)) {
    throw std::runtime_error("--test-control is only allowed on a loopback address, not " + options.address);
  }
  boost::system::error_code ec;
  const auto address = net::ip::make_address(options.address == "localhost" ? "127.0.0.1" : options.address, ec);
  if (ec) throw std::runtime_error("cannot listen on " + options.address + ": not an IP address");
  const net::ip::tcp::endpoint endpoint(address, options.port);

  // Defaults have to be filled in before the options are moved into Services; after that only
  // s.options may be read.
  if (options.data_folder.empty()) options.data_folder = data_folder_beside(options.database);
  if (options.simulator.empty()) options.simulator = default_simulator_path();
  services_ = std::make_unique<Services>(std::move(options), io_);
  auto& s = *services_;
  migrate(s.db);
  if (s.options.seed_demo) {
    if (database_is_empty(s.db)) {
      // One transaction, so that a seeding that fails halfway leaves no accounts behind to make
      // the next start take the database for a filled one.
      Transaction transaction(s.db);
      seed_demo_data(s.db, s.options.demo_password, s.clock.now_ms());
      transaction.commit();
    } else {
      set_demo_passwords(s.db, s.options.demo_password);
    }
  }
  s.instances.load();
  register_resources(s.router);
  if (s.options.test_control) register_test_control_routes(s.test_router);
  // Comes last, when the tables, instances and routes that requests need are in place.
  listener_ = std::make_shared<Listener>(io_, endpoint, s);
  listener_->run();
}

// The workers go first: their jobs hold connections of io_.
Server::~Server() { services_->workers.stop(); }

unsigned short Server::port() const { return listener_->port(); }

void Server::run() { io_.run(); }

void Server::stop() {
  // Posted so that the shutdown runs on the io_context, whichever thread calls stop; the exchange
  // turns a second call into nothing.
  net::post(io_, [this] {
    if (services_->stopping.exchange(true)) return;
    listener_->stop();
    services_->hub.close_all(boost::beast::websocket::close_code::going_away);
    // The instances go first, each asked to stop; then the answers in progress get their grace.
    services_->instances.stop_all([this] {
      grace_.expires_after(services_->options.limits.stop_grace);
      grace_.async_wait([this](boost::system::error_code) { io_.stop(); });
    });
  });
}

}  // namespace tessaron
