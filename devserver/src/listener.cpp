/*
 * Runs an endless chain of asynchronous accepts: accept() arms one, and on_accept() deals with its
 * outcome and arms the next, either at once or after a pause. The acceptor, the pause timer and
 * the work posted by stop() share one strand, so these handlers never overlap and in_trouble_
 * needs no lock. An accepted socket gets a strand of its own and goes to an HttpSession together
 * with a ConnectionSlot, which keeps it counted in services_.open_connections.
 */
#include "listener.hpp"

#include <boost/asio/strand.hpp>
#include <sys/resource.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "http_session.hpp"
#include "services.hpp"

namespace tessaron {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Descriptors kept for the database, its journal and whatever else the
// process opens besides connections.
constexpr std::size_t descriptor_reserve = 64;
constexpr std::size_t fewest_connections = 16;

// A configured cap is taken as it is. Otherwise the soft descriptor limit less the reserve counts:
// 1024 gives 960, while 70 gives 6 and is raised to 16. Comparing before subtracting keeps the
// unsigned difference from wrapping.
std::size_t connection_cap(std::size_t configured) {
  if (configured > 0) return configured;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 65'536;
  const auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
  return std::max(fewest_connections, descriptors > descriptor_reserve ? descriptors - descriptor_reserve : 0);
}

}  // namespace

Listener::Listener(net::io_context& io, const tcp::endpoint& endpoint, Services& services)
    : io_(io),
      acceptor_(net::make_strand(io)),
      pause_(acceptor_.get_executor()),
      services_(services),
      max_connections_(connection_cap(services.options.limits.max_connections)) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
  port_ = acceptor_.local_endpoint().port();
}

void Listener::run() { accept(); }

void Listener::stop() {
  // Posting to the strand lets another thread call this. Closing ends a pending accept with
  // operation_aborted, and cancelling ends a pause early.
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
    self->pause_.cancel();
  });
}

void Listener::accept() {
  acceptor_.async_accept(net::make_strand(io_),
                         boost::beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
}

void Listener::note_trouble(std::string_view what) {
  if (in_trouble_) return;
  in_trouble_ = true;
  std::cerr << "tessaron-devserver: " << what << '\n';
}

void Listener::on_accept(boost::beast::error_code ec, tcp::socket socket) {
  // An accept that had succeeded just before the close arrives here without an error, hence the
  // second test.
  if (ec == net::error::operation_aborted || !acceptor_.is_open()) return;
  if (ec) {
    // Out of descriptors, most likely: trying again at once would only spin.
    note_trouble("accept failed (" + ec.message() + "); pausing between attempts until it works again");
    pause_.expires_after(pause_after_failure);
    pause_.async_wait([self = shared_from_this()](boost::beast::error_code wait_error) {
      if (!wait_error && self->acceptor_.is_open()) self->accept();
    });
    return;
  }
  // The new socket is not counted yet, so at a cap of 960 the 961st is refused.
  if (services_.open_connections >= max_connections_) {
    note_trouble("too many connections (" + std::to_string(max_connections_) + "); closing new ones at once");
    boost::system::error_code ignored;
    socket.close(ignored);
  } else {
    // Ends the run of trouble, so the next one is logged again.
    in_trouble_ = false;
    std::make_shared<HttpSession>(std::move(socket), services_, ConnectionSlot(services_.open_connections))->run();
  }
  accept();
}

}  // namespace tessaron
