// tessaron-devserver-load: N keep-alive connections sending one GET after
// another for a while, then the request rate. For measuring the devserver,
// not for tests.
//
//   tessaron-devserver-load --port 8787 --token TOKEN [--path /api/v1/staff/access]
//                           [--connections 50] [--seconds 10]
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

struct Totals {
  std::atomic<long> ok{0};
  std::atomic<long> failed{0};
  std::atomic<bool> running{true};
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(net::io_context& io, tcp::endpoint endpoint, http::request<http::empty_body> request, Totals& totals)
      : stream_(io), endpoint_(endpoint), request_(std::move(request)), totals_(totals) {}

  void start() {
    stream_.async_connect(endpoint_, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return self->fail();
      self->send();
    });
  }

 private:
  void send() {
    if (!totals_.running) return;
    http::async_write(stream_, request_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) return self->fail();
      self->response_ = {};
      http::async_read(self->stream_, self->buffer_, self->response_,
                       [self](beast::error_code ec, std::size_t) {
                         if (ec) return self->fail();
                         (self->response_.result_int() == 200 ? self->totals_.ok : self->totals_.failed)++;
                         self->send();
                       });
    });
  }
  void fail() { totals_.failed++; }

  beast::tcp_stream stream_;
  tcp::endpoint endpoint_;
  http::request<http::empty_body> request_;
  beast::flat_buffer buffer_;
  http::response<http::string_body> response_;
  Totals& totals_;
};

int main(int argc, char** argv) {
  std::string host = "127.0.0.1", path = "/api/v1/staff/access", token;
  unsigned short port = 8787;
  int connections = 50, seconds = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i], value = argv[i + 1];
    if (arg == "--port") port = static_cast<unsigned short>(std::stoi(value));
    else if (arg == "--host") host = value;
    else if (arg == "--path") path = value;
    else if (arg == "--token") token = value;
    else if (arg == "--connections") connections = std::stoi(value);
    else if (arg == "--seconds") seconds = std::stoi(value);
  }
  net::io_context io(1);
  http::request<http::empty_body> request{http::verb::get, path, 11};
  request.set(http::field::host, host);
  request.set(http::field::origin, "tessaron://localhost");
  if (!token.empty()) request.set(http::field::authorization, "Bearer " + token);
  request.keep_alive(true);

  Totals totals;
  const tcp::endpoint endpoint(net::ip::make_address(host), port);
  for (int i = 0; i < connections; ++i) std::make_shared<Connection>(io, endpoint, request, totals)->start();
  net::steady_timer stop(io, std::chrono::seconds(seconds));
  const auto started = std::chrono::steady_clock::now();
  stop.async_wait([&](beast::error_code) {
    totals.running = false;
    io.stop();
  });
  io.run();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "connections " << connections << ", " << elapsed << " s: " << totals.ok << " ok, " << totals.failed
            << " failed, " << static_cast<long>(totals.ok / elapsed) << " requests/s\n";
  return totals.failed > 0 ? 1 : 0;
}
