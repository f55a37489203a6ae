#pragma once
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/error.hpp>

#include <memory>

namespace tessaron {

struct Services;

// Accepts connections and starts an HTTP session on its own strand for each.
class Listener : public std::enable_shared_from_this<Listener> {
 public:
  // Binds at once, so that port() is known before run(); throws when it cannot.
  Listener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint, Services& services);
  void run();
  void stop();
  unsigned short port() const { return port_; }

 private:
  void accept();
  void on_accept(boost::beast::error_code ec, boost::asio::ip::tcp::socket socket);

  boost::asio::io_context& io_;
  boost::asio::ip::tcp::acceptor acceptor_;
  Services& services_;
  unsigned short port_ = 0;
};

}  // namespace tessaron
