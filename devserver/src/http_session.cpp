/*
 * Serves one client connection, one request at a time: read_header(), on_header(), on_body(), then
 * write(), whose completion starts the next read or closes. Each pending operation holds a shared
 * pointer to the session, which therefore lives until no handler is left. Request, parser and
 * response are members because the asynchronous calls use them after the starting method has
 * returned. A WebSocket upgrade leaves this cycle and hands the socket to another session.
 */
#include "http_session.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "services.hpp"
#include "websocket_session.hpp"

namespace tessaron {

namespace beast = boost::beast;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, which a plain char above 127 can be.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Errors that mean the client has gone, stalled or been cut off, where an answer would reach
// nobody.
bool quiet(const beast::error_code& ec) {
  return ec == net::error::operation_aborted || ec == beast::error::timeout || ec == net::error::eof ||
         ec == net::error::connection_reset || ec == net::error::broken_pipe || ec == http::error::end_of_stream;
}

}  // namespace

HttpSession::HttpSession(tcp::socket&& socket, Services& services, ConnectionSlot slot)
    : slot_(std::move(slot)),
      stream_(std::move(socket)), services_(services), delay_(stream_.get_executor()) {
  beast::error_code ec;
  const auto endpoint = stream_.socket().remote_endpoint(ec);
  // The client may have disconnected already, in which case there is no address to read.
  peer_ = ec ? "unknown" : endpoint.address().to_string();
}

void HttpSession::run() {
  // Moves the first read onto the stream's executor; shared_from_this() requires that a shared_ptr
  // already owns the session.
  net::dispatch(stream_.get_executor(), beast::bind_front_handler(&HttpSession::read_header, shared_from_this()));
}

void HttpSession::read_header() {
  if (services_.stopping) return linger();
  // A parser handles a single message, so each request gets a new one. buffer_ is kept, as it may
  // already hold the start of the next request.
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(services_.options.limits.header_bytes));
  // A declared length is checked against this as soon as the header is in;
  // the route's own limit is applied once the header names the route.
  parser_->body_limit(largest_body_limit(services_));
  stream_.expires_after(services_.options.limits.header_timeout);
  http::async_read_header(stream_, buffer_, *parser_,
                          beast::bind_front_handler(&HttpSession::on_header, shared_from_this()));
}

void HttpSession::on_header(beast::error_code ec, std::size_t) {
  if (ec == http::error::end_of_stream || (ec && quiet(ec))) return;
  request_ = ApiRequest{};
  request_.peer = peer_;
  // A body_limit error passes through because the header itself was parsed; the refusal further
  // down can then log the method and target.
  if (ec && ec != http::error::body_limit) {
    const bool too_large = ec == http::error::header_limit;
    return write(finish(services_, request_,
                        ApiResponse::error(too_large ? http::status::request_header_fields_too_large
                                                     : http::status::bad_request,
                                           too_large ? "The request headers are too large."
                                                     : "The request could not be read as HTTP.")),
                 true);
  }
  const auto& header = parser_->get();
  request_.method = header.method();
  request_.target = std::string(header.target());
  split_target(request_);
  request_.authorization = std::string(header[http::field::authorization]);
  request_.host = std::string(header[http::field::host]);
  if (auto origin = header.find(http::field::origin); origin != header.end()) {
    // Recorded apart from the value, so an empty Origin header differs from none.
    request_.has_origin = true;
    request_.origin = std::string(origin->value());
  }
  request_.content_type = lower(header[http::field::content_type]);
  keep_alive_ = header.keep_alive();
  if (ec) return refuse_too_large();  // a declared length above every limit

  const auto limit = body_limit_for(services_, request_);
  // A declared length is refused before any of the body is read. A chunked body declares none and
  // is caught by the parser's limit, which on_body() reports.
  if (const auto declared = parser_->content_length(); declared && *declared > limit) return refuse_too_large();
  parser_->body_limit(limit);
  stream_.expires_after(services_.options.limits.body_timeout);
  http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&HttpSession::on_body, shared_from_this()));
}

void HttpSession::on_body(beast::error_code ec, std::size_t) {
  if (ec == http::error::body_limit) return refuse_too_large();
  if (ec) {
    if (quiet(ec)) return;
    return write(finish(services_, request_,
                        ApiResponse::error(http::status::bad_request, "The request could not be read as HTTP.")),
                 true);
  }
  if (beast::websocket::is_upgrade(parser_->get())) return upgrade();
  request_.body = std::move(parser_->get().body());
  Outcome outcome = dispatch(services_, request_);
  if (outcome.drop) return drop();
  // Slow work and delays both leave without starting a read, so request_ stays untouched until its
  // answer is written.
  if (outcome.response.slow_work) return answer_after(std::move(outcome.response.slow_work));
  if (outcome.delay.count() > 0) {
    // The wait is on the server's side, so the client's body timeout is lifted; write() sets a new
    // one.
    stream_.expires_never();
    delay_.expires_after(outcome.delay);
    delay_.async_wait([self = shared_from_this(), response = std::move(outcome.response)](beast::error_code ec) mutable {
      if (ec) return;
      self->write(std::move(response), !self->keep_alive_);
    });
    return;
  }
  write(std::move(outcome.response), !keep_alive_);
}

// Runs the work on a worker thread, then posts its continuation back to the stream's executor,
// where complete() turns it into the response. The session is not touched from the worker except
// to find that executor.
void HttpSession::answer_after(SlowWork work) {
  stream_.expires_never();
  const bool queued = services_.workers.submit([self = shared_from_this(), work = std::move(work)] {
    Continuation then;
    try {
      then = work();
    } catch (const std::exception& failure) {
      // Carries the failure across as a continuation that throws, so complete() meets it on the
      // executor like an error from the continuation itself.
      then = [message = std::string(failure.what())]() -> ApiResponse { throw std::runtime_error(message); };
    }
    net::post(self->stream_.get_executor(), [self, then = std::move(then)] {
      self->write(complete(self->services_, self->request_, then), !self->keep_alive_);
    });
  });
  // Nothing was queued, so no handler will answer; the refusal is written from here.
  if (!queued) write(complete(services_, request_, []() -> ApiResponse { too_busy(); }), !keep_alive_);
}

void HttpSession::refuse_too_large() {
  auto refusal = ApiResponse::error(http::status::payload_too_large, "The request body is too large.");
  log_request(services_, request_, static_cast<unsigned>(refusal.status));
  // Closes afterwards, since the unread body would otherwise be parsed as the next request.
  write(finish(services_, request_, std::move(refusal)), true);
}

void HttpSession::upgrade() {
  const auto refuse = [this](http::status status, std::string sentence) {
    log_request(services_, request_, static_cast<unsigned>(status));
    write(finish(services_, request_, ApiResponse::error(status, std::move(sentence))), true);
  };
  // A simulated outage comes before all other checks: the client gets no answer, and the log shows
  // status 0.
  if (services_.test_control.down_for(request_.path)) {
    log_request(services_, request_, 0);
    return drop();
  }
  if (request_.path != "/ws") return refuse(http::status::not_found, "There is no such resource.");
  if (!host_may_call(services_, request_.host)) {
    return refuse(http::status::forbidden, "This host name may not call the devserver.");
  }
  if (!origin_may_connect(services_, request_)) {
    return refuse(http::status::forbidden, "This origin may not open a WebSocket here.");
  }
  log_request(services_, request_, 101);
  stream_.expires_never();
  // The slot moves along with the socket, so the connection keeps its place in the count. stream_
  // has no socket after this and must not be used again.
  std::make_shared<WebSocketSession>(stream_.release_socket(), services_, std::move(slot_))->run(parser_->release());
}

void HttpSession::write(ApiResponse response, bool close) {
  // During shutdown even a keep-alive connection ends after its current answer.
  if (services_.stopping) close = true;
  response_ = {};
  response_.version(11);
  response_.result(response.status);
  response_.set(http::field::server, "tessaron-devserver");
  if (const auto type = response.body_type(); !type.empty()) response_.set(http::field::content_type, type);
  // insert keeps repeated names, so two headers called Set-Cookie are both sent.
  for (const auto& [name, value] : response.headers) response_.insert(name, value);
  response_.body() = response.body_text();
  response_.keep_alive(!close);
  // A 204 has no body and must not announce one.
  if (response.status != http::status::no_content) response_.prepare_payload();
  stream_.expires_after(services_.options.limits.body_timeout);
  http::async_write(stream_, response_,
                    beast::bind_front_handler(&HttpSession::on_write, shared_from_this(), close));
}

void HttpSession::on_write(bool close, beast::error_code ec, std::size_t) {
  // With no new operation started, the last shared pointer goes and the session ends.
  if (ec) return;
  if (close) return linger();
  read_header();
}

void HttpSession::drop() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
  stream_.socket().close(ignored);
}

// Ends the sending side first and then reads what the client still sends. Closing with unread data
// can make TCP reset the connection, and the client could lose the answer it was just sent.
void HttpSession::linger() {
  beast::error_code ignored;
  stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  stream_.expires_after(std::chrono::seconds(2));
  stream_.async_read_some(net::buffer(drain_), beast::bind_front_handler(&HttpSession::on_linger, shared_from_this()));
}

void HttpSession::on_linger(beast::error_code ec, std::size_t) {
  if (ec) {
    beast::error_code ignored;
    stream_.socket().close(ignored);
    return;
  }
  // The two-second limit set in linger() is not renewed here, so it bounds the whole drain however
  // steadily the client sends.
  stream_.async_read_some(net::buffer(drain_), beast::bind_front_handler(&HttpSession::on_linger, shared_from_this()));
}

}  // namespace tessaron
