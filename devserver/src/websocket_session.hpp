#pragma once
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "listener.hpp"

namespace tessaron {

struct Services;

// One WebSocket at /ws. The client's first frame must be {"token": "..."} of a
// staff session; then the socket joins the hub and receives its signals. One
// write in flight, the rest queued.
class WebSocketSession : public std::enable_shared_from_this<WebSocketSession> {
 public:
  WebSocketSession(boost::asio::ip::tcp::socket&& socket, Services& services, ConnectionSlot slot);
  ~WebSocketSession();

  void run(boost::beast::http::request<boost::beast::http::string_body> upgrade);
  // Both may be called from any thread.
  void send(std::shared_ptr<const std::string> message);
  void close(boost::beast::websocket::close_code code);
  // The sign-in session behind the token; empty until the token is accepted.
  std::string sign_in_session() const;

 private:
  void on_accept(boost::beast::error_code ec);
  void on_token(boost::beast::error_code ec, std::size_t);
  // Closes the socket when its sign-in session has expired, else looks again
  // when it would expire (at least once a minute: the test clock may jump).
  void watch_expiry();
  void read_next();
  void on_read(boost::beast::error_code ec, std::size_t);
  void write_next();
  void on_write(boost::beast::error_code ec, std::size_t);
  void close_now(boost::beast::websocket::close_code code);

  ConnectionSlot slot_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  Services& services_;
  boost::asio::steady_timer token_timer_;
  boost::asio::steady_timer expiry_timer_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  bool closing_ = false;
  mutable std::mutex session_mutex_;
  std::string session_id_;
};

}  // namespace tessaron
