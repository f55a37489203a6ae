/*
 * Runs one WebSocket that pushes messages to a signed-in staff client. After the upgrade the first
 * frame must carry a token; then the socket joins the hub, discards further input and writes
 * queued messages one at a time. Pending socket operations hold a shared pointer to the session,
 * timers only a weak one. send and close post to the socket's executor, where the queue and the
 * closing flag are used.
 */
#include "websocket_session.hpp"

#include <boost/asio/post.hpp>

#include <algorithm>

#include "services.hpp"
#include "sessions.hpp"

namespace tessaron {

namespace beast = boost::beast;
namespace net = boost::asio;
namespace websocket = beast::websocket;

WebSocketSession::WebSocketSession(net::ip::tcp::socket&& socket, Services& services, ConnectionSlot slot)
    : slot_(std::move(slot)),
      ws_(std::move(socket)), services_(services), token_timer_(ws_.get_executor()), expiry_timer_(ws_.get_executor()) {}

// Covers sockets that ended by an error without close_now. After close_now, or before joining,
// this is a leave for a socket not in the hub, so leave must tolerate that.
WebSocketSession::~WebSocketSession() { services_.hub.leave(this); }

// The session must already be owned by a shared_ptr, or shared_from_this throws.
void WebSocketSession::run(http::request<http::string_body> upgrade) {
  ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "tessaron-devserver"); }));
  ws_.read_message_max(64 * 1024);
  ws_.async_accept(upgrade, beast::bind_front_handler(&WebSocketSession::on_accept, shared_from_this()));
}

void WebSocketSession::on_accept(beast::error_code ec) {
  if (ec) return;
  token_timer_.expires_after(services_.options.limits.websocket_token_timeout);
  token_timer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    if (ec) return;
    if (auto self = weak.lock()) self->close_now(websocket::close_code::policy_error);
  });
  ws_.async_read(buffer_, beast::bind_front_handler(&WebSocketSession::on_token, shared_from_this()));
}

void WebSocketSession::on_token(beast::error_code ec, std::size_t) {
  token_timer_.cancel();
  if (ec) return;
  // With exceptions off, bad JSON yields a discarded value that is no object, so it ends in the
  // policy close below like a wrong token.
  const json frame = json::parse(beast::buffers_to_string(buffer_.data()), nullptr, false);
  buffer_.consume(buffer_.size());
  std::optional<Caller> caller;
  if (ws_.got_text() && frame.is_object() && frame.contains("token") && frame["token"].is_string()) {
    caller = caller_for_token(services_, frame["token"].get<std::string>());
  }
  if (!caller || !caller->can(permission::staff_access)) return close_now(websocket::close_code::policy_error);
  {
    std::lock_guard lock(session_mutex_);
    session_id_ = caller->session_id;
  }
  // The id is stored before joining, and watch_expiry queries the session again afterwards, which
  // catches a revocation that fell between the token lookup and the join.
  services_.hub.join(shared_from_this());
  watch_expiry();
  read_next();
}

void WebSocketSession::watch_expiry() {
  if (closing_) return;
  const auto expires_at = live_session_expiry(services_, sign_in_session());
  if (!expires_at) return close_now(websocket::close_code::policy_error);
  constexpr std::int64_t longest_wait_ms = 60'000;
  // The timer runs in real time, but the expiry can move with use and the simulated clock can
  // jump, so the row is asked again at least once a minute: two hours left wait 60,000 ms, 30
  // seconds wait 30,000. The minimum of 1 covers an expiry passed since the query.
  const auto wait_ms = std::clamp<std::int64_t>(*expires_at - services_.clock.now_ms(), 1, longest_wait_ms);
  expiry_timer_.expires_after(std::chrono::milliseconds(wait_ms));
  expiry_timer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
    if (ec) return;
    if (auto self = weak.lock()) self->watch_expiry();
  });
}

void WebSocketSession::read_next() {
  ws_.async_read(buffer_, beast::bind_front_handler(&WebSocketSession::on_read, shared_from_this()));
}

void WebSocketSession::on_read(beast::error_code ec, std::size_t) {
  if (ec) return;
  // The socket only announces; whatever the client sends after its token is dropped.
  buffer_.consume(buffer_.size());
  // Beast handles pings and close frames only during a read, so one must stay pending.
  read_next();
}

void WebSocketSession::send(std::shared_ptr<const std::string> message) {
  net::post(ws_.get_executor(), [self = shared_from_this(), message = std::move(message)] {
    if (self->closing_) return;
    // A socket outlives neither its sign-in session's revocation nor its
    // expiry, even when nothing else uses the token in between.
    if (!session_is_live(self->services_, self->sign_in_session())) {
      return self->close_now(websocket::close_code::policy_error);
    }
    self->queue_.push_back(message);
    // Only one write may run at a time. A size of 1 means none is running; otherwise on_write
    // starts the next.
    if (self->queue_.size() == 1) self->write_next();
  });
}

void WebSocketSession::write_next() {
  ws_.text(true);
  ws_.async_write(net::buffer(*queue_.front()),
                  beast::bind_front_handler(&WebSocketSession::on_write, shared_from_this()));
}

void WebSocketSession::on_write(beast::error_code ec, std::size_t) {
  if (ec) return;
  // The message stays queued until here because the running write points into its text.
  queue_.pop_front();
  if (!queue_.empty() && !closing_) write_next();
}

void WebSocketSession::close(websocket::close_code code) {
  net::post(ws_.get_executor(), [self = shared_from_this(), code] { self->close_now(code); });
}

void WebSocketSession::close_now(websocket::close_code code) {
  if (closing_) return;
  closing_ = true;
  expiry_timer_.cancel();
  services_.hub.leave(this);
  // The captured pointer keeps the session alive until the closing handshake ends.
  ws_.async_close(code, [self = shared_from_this()](beast::error_code) {});
}

std::string WebSocketSession::sign_in_session() const {
  std::lock_guard lock(session_mutex_);
  return session_id_;
}

}  // namespace tessaron
