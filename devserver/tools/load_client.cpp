// tessaron-devserver-load: N keep-alive connections sending one GET after
// another for a while, then the request rate. For measuring the devserver,
// not for tests.
//
//   tessaron-devserver-load --help
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <iostream>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Shared by all the connections and by main's stop timer. Clearing running keeps a connection from
// starting another connect, send or retry; the two counters are read once the loop has ended.
struct Totals {
  std::atomic<long> ok{0};
  std::atomic<long> failed{0};
  std::atomic<bool> running{true};
};

// One keep-alive connection with at most one request under way. Each pending handler holds a
// shared_ptr to the object, and main keeps none, so a connection lives exactly as long as it has
// something queued. It must therefore be created with make_shared before start() is called.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(net::io_context& io, tcp::endpoint endpoint, http::request<http::empty_body> request, Totals& totals)
      : stream_(io), retry_(io), endpoint_(endpoint), request_(std::move(request)), totals_(totals) {}

  void start() {
    if (!totals_.running) return;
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
      // The read fills this message, so it starts from an empty one; fields and body of the
      // previous answer must not mix with the next.
      self->response_ = {};
      http::async_read(self->stream_, self->buffer_, self->response_,
                       [self](beast::error_code ec, std::size_t) {
                         if (ec) return self->fail();
                         (self->response_.result_int() == 200 ? self->totals_.ok : self->totals_.failed)++;
                         // An answer that announces the close leads to a new connection without
                         // the pause in fail() and without a second count.
                         if (!self->response_.keep_alive()) return self->reconnect();
                         self->send();
                       });
    });
  }
  // A connection that failed is opened again after a moment (no spin while the server is down).
  void fail() {
    if (!totals_.running) return;
    totals_.failed++;
    retry_.expires_after(std::chrono::milliseconds(10));
    retry_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec) self->reconnect();
    });
  }
  // So is one the server closed, so that the load stays what was asked.
  void reconnect() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
    // Bytes left over from the old connection would otherwise be parsed as the start of the first
    // answer on the new one.
    buffer_.clear();
    start();
  }

  beast::tcp_stream stream_;
  net::steady_timer retry_;
  tcp::endpoint endpoint_;
  http::request<http::empty_body> request_;
  // Kept between reads, since a read may take in more bytes than the answer it completes.
  beast::flat_buffer buffer_;
  http::response<http::string_body> response_;
  Totals& totals_;
};

const char* const usage =
    "usage: tessaron-devserver-load [--host 127.0.0.1] [--port 8787] [--token TOKEN]\n"
    "                               [--path /api/v1/staff/access] [--connections 50] [--seconds 10]\n"
    "Keeps CONNECTIONS keep-alive connections busy with GET PATH (with the bearer TOKEN)\n"
    "for SECONDS and prints the rate of 200 answers; a failed connection is opened again.\n";

int refuse(const std::string& why) {
  std::cerr << "tessaron-devserver-load: " << why << "\n" << usage;
  return 2;
}

// The whole text has to be a number within both bounds, ends included. "12x" stops stoi after 2 of
// 3 characters and gives nullopt; an empty text or one too large for int throws and ends the same
// way.
std::optional<int> whole_number(const std::string& text, int lowest, int highest) {
  std::size_t used = 0;
  try {
    const int value = std::stoi(text, &used);
    if (used == text.size() && value >= lowest && value <= highest) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

int main(int argc, char** argv) {
  // Holds the defaults and is also the list of known options: a name not in this map is refused.
  // An option given twice keeps its last value.
  std::map<std::string, std::string> given = {{"--host", "127.0.0.1"},   {"--port", "8787"},
                                              {"--path", "/api/v1/staff/access"}, {"--token", ""},
                                              {"--connections", "50"},   {"--seconds", "10"}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << usage;
      return 0;
    }
    if (!given.contains(arg)) return refuse("unknown argument " + arg);
    if (i + 1 == argc) return refuse(arg + " needs a value");
    given[arg] = argv[++i];
  }
  const auto port = whole_number(given["--port"], 1, 65535);
  const auto connections = whole_number(given["--connections"], 1, 10'000);
  const auto seconds = whole_number(given["--seconds"], 1, 3600);
  if (!port || !connections || !seconds) return refuse("--port, --connections and --seconds take a whole number");
  const std::string host = given["--host"], path = given["--path"], token = given["--token"];
  boost::system::error_code bad_address;
  const auto address = net::ip::make_address(host, bad_address);
  if (bad_address) return refuse("--host takes an IP address, not " + host);

  // One thread runs this context, so handlers run one at a time and a connection needs no lock or
  // strand.
  net::io_context io(1);
  http::request<http::empty_body> request{http::verb::get, path, 11};
  request.set(http::field::host, host);
  request.set(http::field::origin, "tessaron://localhost");
  if (!token.empty()) request.set(http::field::authorization, "Bearer " + token);
  request.keep_alive(true);

  Totals totals;
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(*port));
  // start() only queues the connect; nothing moves until io.run().
  for (int i = 0; i < *connections; ++i) std::make_shared<Connection>(io, endpoint, request, totals)->start();
  net::steady_timer stop(io, std::chrono::seconds(*seconds));
  const auto started = std::chrono::steady_clock::now();
  stop.async_wait([&](beast::error_code) {
    totals.running = false;
    // Makes run() return without waiting for open requests, which are counted neither as ok nor as
    // failed.
    io.stop();
  });
  io.run();
  // The measured time, not the requested seconds, divides the count: 52000 answers in 10.4 s print
  // as 5000 requests/s.
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::cout << "connections " << *connections << ", " << elapsed << " s: " << totals.ok << " ok, " << totals.failed
            << " failed, " << static_cast<long>(totals.ok / elapsed) << " requests/s\n";
  return totals.failed > 0 ? 1 : 0;
}
