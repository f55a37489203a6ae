#pragma once
// A blocking WebSocket client for the tests, and a wait for the hub to hold
// a number of signed-in sockets.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "test_client.hpp"

namespace tessaron::testing {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

class Socket {
 public:
  Socket(unsigned short port, const std::optional<std::string>& origin) : ws_(io_) {
    beast::get_lowest_layer(ws_).connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
    ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
      if (origin) request.set(beast::http::field::origin, *origin);
    }));
  }
  beast::error_code handshake(const std::string& host = "127.0.0.1") {
    beast::error_code ec;
    ws_.handshake(response_, host, "/ws", ec);
    return ec;
  }
  void send(const std::string& text) { ws_.write(net::buffer(text)); }
  // Opens the socket and sends `token` as its first frame.
  bool open_with(const std::string& token) {
    if (handshake()) return false;
    send(json{{"token", token}}.dump());
    return true;
  }
  // The next frame, or the error that ended the socket.
  std::pair<std::string, beast::error_code> read() {
    beast::flat_buffer buffer;
    beast::error_code ec;
    ws_.read(buffer, ec);
    return {beast::buffers_to_string(buffer.data()), ec};
  }
  websocket::close_code close_code() const { return static_cast<websocket::close_code>(ws_.reason().code); }

 private:
  net::io_context io_;
  websocket::stream<beast::tcp_stream> ws_;
  websocket::response_type response_;
};

inline bool wait_for_hub(TestServer& server, std::size_t count) {
  for (int i = 0; i < 500; ++i) {
    if (server.services().hub.size() == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace tessaron::testing
