/*
 * Tests the /ws endpoint from the client's side: who may open it, what the first frame must hold
 * and what closes it again. A Socket is connected, upgraded and sent a token, and read() then
 * gives either a signal or the error that ended it. Sending returns before the server has dealt
 * with the token, so tests that act on a signed-in socket call wait_for_hub first. Refusals after
 * the upgrade are checked by the close code, refusals of the upgrade itself by the HTTP status.
 */
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <thread>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;

// One blocking connection, to be used in this order: construct, handshake, send, read. The
// constructor only opens the TCP connection; the upgrade waits for handshake().
class Socket {
 public:
  Socket(unsigned short port, const std::optional<std::string>& origin) : ws_(io_) {
    beast::get_lowest_layer(ws_).connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(10));
    // The decorator runs later, during the handshake, so it captures the origin by value. Without
    // an origin the header is left out, which lets a test act as a client that sends none.
    ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
      if (origin) request.set(beast::http::field::origin, *origin);
    }));
  }
  // Returns the error instead of throwing, so a refused upgrade can be compared. The host only
  // fills the Host header; the connection itself goes to loopback whatever name is given.
  beast::error_code handshake(const std::string& host = "127.0.0.1") {
    beast::error_code ec;
    ws_.handshake(response_, host, "/ws", ec);
    return ec;
  }
  void send(const std::string& text) { ws_.write(net::buffer(text)); }
  // Opens the socket and sends `token` as its first frame.
  bool open_with(const std::string& token) {
    // An error code converts to true when it holds an error, so this branch is the failed
    // handshake.
    if (handshake()) return false;
    send(json{{"token", token}}.dump());
    return true;
  }
  // The next frame, or the error that ended the socket.
  std::pair<std::string, beast::error_code> read() {
    beast::flat_buffer buffer;
    beast::error_code ec;
    // Reads one whole message. A close frame from the server is also noticed only here, as an
    // error code, so tests have to read to see a close.
    ws_.read(buffer, ec);
    return {beast::buffers_to_string(buffer.data()), ec};
  }
  // The reason is filled in when the server's close frame arrives, so ask for it only after read()
  // has returned websocket::error::closed.
  websocket::close_code close_code() const { return static_cast<websocket::close_code>(ws_.reason().code); }

 private:
  // Declared before the stream, which is built on it and must be destroyed first.
  net::io_context io_;
  websocket::stream<beast::tcp_stream> ws_;
  websocket::response_type response_;
};

// Asks up to 500 times with 10 ms between, about 5 seconds. The count must match exactly, so 0
// waits for the hub to become empty.
bool wait_for_hub(TestServer& server, std::size_t count) {
  for (int i = 0; i < 500; ++i) {
    if (server.services().hub.size() == count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(WebSocket, AStaffTokenJoinsTheHubAndReceivesChangeSignals) {
  TestServer server;
  const auto token = server.login("support");
  Socket socket(server.port(), shell_origin);
  ASSERT_TRUE(socket.open_with(token));
  ASSERT_TRUE(wait_for_hub(server, 1));

  // Signalling before the socket has joined could miss it and leave read() waiting.
  server.services().hub.signal_change("chat", {{"channel", "general"}});
  const auto [frame, ec] = socket.read();
  ASSERT_FALSE(ec) << ec.message();
  const auto signal = json::parse(frame);
  EXPECT_EQ(signal["type"], "change");
  EXPECT_EQ(signal["resource"], "chat");
  // The extra fields of the signal sit beside type and resource at the top level of the frame.
  EXPECT_EQ(signal["channel"], "general");
}

TEST(WebSocket, ABadFirstFrameIsClosedWithPolicyViolation) {
  TestServer server;
  const auto visitor = server.login("visitor");
  // An unknown token, text that is not JSON, an object without the token member, and a genuine
  // token of an account that may not join.
  const std::string frames[] = {json{{"token", "not-a-token"}}.dump(), "not json", json{{"tok", "x"}}.dump(),
                                json{{"token", visitor}}.dump()};
  for (const auto& frame : frames) {
    Socket socket(server.port(), shell_origin);
    // The upgrade succeeds for each of them: the refusal comes only after the first frame.
    ASSERT_FALSE(socket.handshake());
    socket.send(frame);
    const auto [text, ec] = socket.read();
    EXPECT_EQ(ec, websocket::error::closed) << frame;
    EXPECT_EQ(socket.close_code(), websocket::close_code::policy_error) << frame;
  }
  EXPECT_EQ(server.services().hub.size(), 0u);
}

TEST(WebSocket, NoFirstFrameInTimeIsAPolicyViolationToo) {
  // The time allowed for the token is cut to 100 ms to keep the test short. Nothing is sent, so
  // read() simply waits for the server's close.
  TestServer server([](ServerOptions& options) { options.limits.websocket_token_timeout = std::chrono::milliseconds(100); });
  Socket socket(server.port(), shell_origin);
  ASSERT_FALSE(socket.handshake());
  const auto [text, ec] = socket.read();
  EXPECT_EQ(ec, websocket::error::closed);
  EXPECT_EQ(socket.close_code(), websocket::close_code::policy_error);
}

TEST(WebSocket, TheUpgradeIsRefusedForAnotherOriginOrNoneAndForAForeignHostName) {
  TestServer server;
  struct Case {
    std::string host;
    std::optional<std::string> origin;
  };
  // The first two cases have a good host and a wrong or missing origin; the third has the right
  // origin but a foreign host, so each check is seen to refuse by itself.
  for (const auto& [host, origin] : {Case{"127.0.0.1", "http://evil.example"}, Case{"127.0.0.1", std::nullopt},
                                     Case{"rebound.example:8787", shell_origin}}) {
    const auto label = host + " " + origin.value_or("no origin");
    Socket socket(server.port(), origin);
    EXPECT_EQ(socket.handshake(host), websocket::error::upgrade_declined) << label;

    // The client above reports only that the upgrade was declined. The same request sent raw shows
    // the status and the error text as well.
    const auto answer = send_raw(server.port(),
                                 "GET /ws HTTP/1.1\r\nHost: " + host + "\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n"
                                 "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
                                     (origin ? "Origin: " + *origin + "\r\n" : std::string()) + "\r\n");
    ASSERT_TRUE(answer) << label;
    EXPECT_EQ(answer->status, 403u) << label;
    EXPECT_FALSE(answer->error().empty()) << label;
  }
}

TEST(WebSocket, SigningOutClosesTheSessionsSocket) {
  TestServer server;
  const auto token = server.login("admin");
  Socket socket(server.port(), shell_origin);
  ASSERT_TRUE(socket.open_with(token));
  ASSERT_TRUE(wait_for_hub(server, 1));
  // The socket is idle while the sign-out arrives over REST, so the server has to find and close
  // it by its session.
  server.post("/auth/logout", json::object(), token);
  const auto [text, ec] = socket.read();
  EXPECT_EQ(ec, websocket::error::closed);
  EXPECT_EQ(socket.close_code(), websocket::close_code::policy_error);
}

TEST(WebSocket, ASocketWhoseSessionExpiredIsClosedInsteadOfSignalled) {
  TestServer server;
  const auto token = server.login("admin");
  Socket socket(server.port(), shell_origin);
  ASSERT_TRUE(socket.open_with(token));
  ASSERT_TRUE(wait_for_hub(server, 1));
  // Moves the server's clock 1 ms past the session's lifetime instead of waiting for it.
  server.services().clock.advance(server.services().options.limits.session_lifetime_ms + 1);

  // The session is already over, so this must end in a close and not deliver the signal.
  server.services().hub.signal_change("chat");
  const auto [frame, ec] = socket.read();
  EXPECT_EQ(ec, websocket::error::closed) << frame;
  EXPECT_EQ(socket.close_code(), websocket::close_code::policy_error);
  EXPECT_TRUE(wait_for_hub(server, 0));
}

TEST(WebSocket, ASocketIsClosedByItsTimerWhenItsSessionExpiresWithNothingSent) {
  // The lifetime is 1.5 seconds of real time: room to sign in and join, yet short to wait for. No
  // signal is sent and the clock is not moved, so only the server's own timer can end the socket.
  TestServer server([](ServerOptions& options) { options.limits.session_lifetime_ms = 1500; });
  const auto token = server.login("admin");
  Socket socket(server.port(), shell_origin);
  ASSERT_TRUE(socket.open_with(token));
  ASSERT_TRUE(wait_for_hub(server, 1));

  const auto [frame, ec] = socket.read();
  EXPECT_EQ(ec, websocket::error::closed) << frame;
  EXPECT_EQ(socket.close_code(), websocket::close_code::policy_error);
  EXPECT_TRUE(wait_for_hub(server, 0));
}

TEST(WebSocket, TheTestControlDropsEverySocket) {
  TestServer server;
  const auto token = server.login("admin");
  Socket first(server.port(), shell_origin), second(server.port(), shell_origin);
  ASSERT_TRUE(first.open_with(token));
  ASSERT_TRUE(second.open_with(token));
  // Both sockets must be in the hub before the drop, or the count of 2 below would not be certain.
  ASSERT_TRUE(wait_for_hub(server, 2));
  const auto dropped = server.call(verb::post, "/__test/websockets/drop");
  EXPECT_EQ(dropped.body_json()["dropped"], 2);
  for (auto* socket : {&first, &second}) {
    EXPECT_EQ(socket->read().second, websocket::error::closed);
    // going_away differs from the policy_error of a refused token, so a client can tell a lost
    // server from an ended session.
    EXPECT_EQ(socket->close_code(), websocket::close_code::going_away);
  }
}

}  // namespace
}  // namespace tessaron::testing
