#include "listener.hpp"

#include <boost/asio/strand.hpp>

#include <iostream>

#include "http_session.hpp"

namespace tessaron {

namespace net = boost::asio;
using tcp = net::ip::tcp;

Listener::Listener(net::io_context& io, const tcp::endpoint& endpoint, Services& services)
    : io_(io), acceptor_(net::make_strand(io)), services_(services) {
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(net::socket_base::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen(net::socket_base::max_listen_connections);
  port_ = acceptor_.local_endpoint().port();
}

void Listener::run() { accept(); }

void Listener::stop() {
  net::post(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
  });
}

void Listener::accept() {
  acceptor_.async_accept(net::make_strand(io_),
                         boost::beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
}

void Listener::on_accept(boost::beast::error_code ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted) return;
  if (ec) {
    std::cerr << "tessaron-devserver: accept failed: " << ec.message() << '\n';
  } else {
    std::make_shared<HttpSession>(std::move(socket), services_)->run();
  }
  if (acceptor_.is_open()) accept();
}

}  // namespace tessaron
