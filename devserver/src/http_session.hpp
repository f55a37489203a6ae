#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <memory>
#include <optional>

#include "api_types.hpp"
#include "dispatcher.hpp"
#include "listener.hpp"

namespace tessaron {

struct Services;

// One HTTP/1.1 connection: reads a request (header first, so that the body
// limit can depend on the route), answers it, and either reads the next one or
// hands the connection over to a WebSocket session.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket&& socket, Services& services, ConnectionSlot slot);
  void run();

 private:
  void read_header();
  void on_header(boost::beast::error_code ec, std::size_t);
  void on_body(boost::beast::error_code ec, std::size_t);
  void upgrade();
  // Runs the slow work on the worker pool and answers back on this strand.
  void answer_after(SlowWork work);
  void refuse_too_large();
  void answer(Outcome outcome);
  void write(ApiResponse response, bool close);
  void on_write(bool close, boost::beast::error_code ec, std::size_t);
  // Stops sending, then reads and drops what the peer still sends for a
  // moment, so that the answer is not lost to a reset.
  void linger();
  void on_linger(boost::beast::error_code ec, std::size_t);
  // Closes the connection without an answer.
  void drop();

  ConnectionSlot slot_;
  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  Services& services_;
  std::string peer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  ApiRequest request_;
  bool keep_alive_ = false;
  boost::beast::http::response<boost::beast::http::string_body> response_;
  boost::asio::steady_timer delay_;
  std::array<char, 4096> drain_{};
};

}  // namespace tessaron
