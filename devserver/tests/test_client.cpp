/*
 * Runs a devserver inside the test process and talks to it over loopback. TestServer gives the
 * Server a temporary directory and the options from test_options, and keeps it running on a thread
 * until the destructor stops and joins it. get, post, del and login build on call, which opens a
 * new connection for each request through send_request, while send_raw writes bytes exactly as
 * given. Both senders turn the parsed reply into an HttpResult. database_fingerprint and run_sql
 * go round the server and open the SQLite file themselves.
 */
#include "test_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <random>
#include <sstream>

#include "crypto.hpp"

namespace tessaron::testing {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// With exceptions switched off, a body that is not JSON gives a discarded value instead of a
// throw, and tests can ask for is_discarded().
json HttpResult::body_json() const { return json::parse(body, nullptr, false); }

// The lookup is exact, so the argument must be lower case, as from_response stores the names. An
// absent header and an empty one both give an empty string; has_header tells them apart.
std::string HttpResult::header(const std::string& lower_name) const {
  auto it = headers.find(lower_name);
  return it == headers.end() ? std::string() : it->second;
}

// Each check guards the next one: a discarded value is not an object, operator[] on a const json
// needs the key to exist, and get<std::string> throws for other types.
std::string HttpResult::error() const {
  const auto parsed = body_json();
  return parsed.is_object() && parsed.contains("error") && parsed["error"].is_string() ? parsed["error"].get<std::string>()
                                                                                       : std::string();
}

std::string bearer(const std::string& token) { return "Bearer " + token; }

// The condition is asked before the deadline is looked at, so it runs at least once even with a
// timeout of zero. The steady clock keeps changes of the system time out of the wait.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

ServerOptions test_options() {
  ServerOptions options;
  options.address = "127.0.0.1";
  // Port 0 lets the system pick a free port, so several servers can run at once; callers read the
  // real number from port().
  options.port = 0;
  options.allowed_origins = default_allowed_origins();
  options.demo_password = demo_password;
  options.test_control = true;
  options.limits.stop_grace = std::chrono::milliseconds(0);
  options.limits.instance_stop_grace = std::chrono::milliseconds(3'000);
  options.simulator = TESSARON_SIM_PATH;
  return options;
}

namespace {

std::filesystem::path fresh_directory() {
  // The counter separates directories within one process, the random number those of test
  // processes running side by side.
  static std::atomic<int> counter{0};
  std::random_device random;
  auto dir = std::filesystem::temp_directory_path() /
             ("tessaron-devserver-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir;
}

HttpResult from_response(const http::response<http::string_body>& response) {
  HttpResult result;
  result.status = response.result_int();
  for (const auto& field : response) {
    std::string name(field.name_string());
    // The cast to unsigned char is needed because std::tolower is undefined for negative char
    // values.
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto& slot = result.headers[name];
    // Repeated fields are joined as HTTP allows: values "a" and "b" under one name become "a, b".
    slot = slot.empty() ? std::string(field.value()) : slot + ", " + std::string(field.value());
  }
  result.body = response.body();
  return result;
}

}  // namespace

// adjust runs after the defaults and may override any of them, but database_path() keeps naming
// the temporary file even if options.database is changed. Routes go in before the thread starts,
// so the router is not altered while it serves. Tests connect as soon as the constructor returns,
// so Server must already be listening once it is constructed.
TestServer::TestServer(const std::function<void(ServerOptions&)>& adjust,
                       const std::function<void(Router&)>& add_routes)
    : directory_(fresh_directory()), database_(directory_ / "devserver.db") {
  crypto::initialise();
  auto options = test_options();
  options.database = database_;
  if (adjust) adjust(options);
  server_ = std::make_unique<Server>(options);
  if (add_routes) add_routes(server_->services().router);
  thread_ = std::thread([this] { server_->run(); });
}

// stop() comes first because join waits for run() to return. The Server is destroyed before the
// directory is removed, so that it no longer holds the database. The error code keeps a failed
// removal from throwing out of the destructor.
TestServer::~TestServer() {
  server_->stop();
  thread_.join();
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

// A failure to connect, write or read throws here, so a test that expects a closed connection uses
// send_raw.
HttpResult send_request(unsigned short port, verb method, const std::string& target, const std::string& body,
                        const Headers& headers) {
  net::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  http::request<http::string_body> request{method, target, 11};
  request.set(http::field::host, "127.0.0.1");
  // set replaces a field of the same name: a caller can override Host, and the last of two equal
  // names wins.
  for (const auto& [name, value] : headers) request.set(name, value);
  if (!body.empty()) request.body() = body;
  // Derives Content-Length from the body, so it must follow the line that sets the body.
  request.prepare_payload();
  http::write(stream, request);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // Allows replies up to 16,777,216 bytes; a longer one makes the read fail.
  parser.body_limit(16 * 1024 * 1024);
  http::read(stream, buffer, parser);
  beast::error_code ignored;
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  return from_response(parser.get());
}

// Only a failed read gives nullopt, which covers a close without an answer as well as a broken
// reply. Connecting and writing still throw.
std::optional<HttpResult> send_raw(unsigned short port, const std::string& raw) {
  net::io_context io;
  beast::tcp_stream stream(io);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  net::write(stream, net::buffer(raw));
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  beast::error_code ec;
  http::read(stream, buffer, parser, ec);
  if (ec) return std::nullopt;
  return from_response(parser.get());
}

HttpResult TestServer::call(verb method, const std::string& target, const std::optional<json>& body,
                            const Headers& headers) {
  Headers all = headers;
  if (body) all.emplace_back("Content-Type", "application/json");
  return send_request(port(), method, target, body ? body->dump() : std::string(), all);
}

// An empty token leaves the Authorization header out altogether, which is how tests make an
// anonymous call.
HttpResult TestServer::get(const std::string& path, const std::string& token) {
  Headers headers;
  if (!token.empty()) headers.emplace_back("Authorization", bearer(token));
  return call(verb::get, "/api/v1" + path, std::nullopt, headers);
}

HttpResult TestServer::post(const std::string& path, const json& body, const std::string& token) {
  Headers headers;
  if (!token.empty()) headers.emplace_back("Authorization", bearer(token));
  return call(verb::post, "/api/v1" + path, body, headers);
}

HttpResult TestServer::del(const std::string& path, const std::string& token) {
  return call(verb::delete_, "/api/v1" + path, std::nullopt, {{"Authorization", bearer(token)}});
}

std::string TestServer::login(const std::string& user, const std::string& device) {
  const auto result =
      post("/auth/login", {{"login", user}, {"password", demo_password}, {"device", device}, {"audience", "tessaron"}});
  // ASSERT macros need a function returning void, so the failure is recorded and the code goes on
  // to look for the token itself. Without one the caller gets an empty string.
  EXPECT_EQ(result.status, 200u) << result.body;
  const auto body = result.body_json();
  if (!body.is_object() || !body.contains("token")) {
    ADD_FAILURE() << "no token for " << user << ": " << result.body;
    return {};
  }
  return body["token"].get<std::string>();
}

std::string TestServer::database_fingerprint() const {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when opening fails, so it has to be closed here too;
    // closing a null handle does nothing.
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open the test database";
    return {};
  }
  std::vector<std::string> tables;
  // A lambda without captures converts to the C callback SQLite wants, so the target travels
  // through the void pointer. Returning 0 asks for the next row.
  auto collect = [](void* out, int, char** values, char**) {
    static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "");
    return 0;
  };
  sqlite3_exec(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", collect, &tables, nullptr);
  std::ostringstream out;
  for (const auto& table : tables) {
    out << "[" << table << "]\n";
    auto row = [](void* stream, int count, char** values, char**) {
      auto& os = *static_cast<std::ostringstream*>(stream);
      // The separator keeps column borders visible: "ab", "c" and "a", "bc" would otherwise give
      // the same text.
      for (int i = 0; i < count; ++i) os << (values[i] ? values[i] : "NULL") << '\x1f';
      os << '\n';
      return 0;
    };
    // Test-only SQL over the table names the database itself lists.
    const std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
    sqlite3_exec(db, sql.c_str(), row, &out, nullptr);
  }
  sqlite3_close(db);
  return out.str();
}

std::int64_t run_sql(const TestServer& server, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(server.database_path().c_str(), &db);
  // The running server may hold a lock on the file, so statements retry for up to 2 seconds before
  // they fail as busy.
  sqlite3_busy_timeout(db, 2000);
  std::int64_t value = -1;
  // Each row overwrites the value, which leaves the last one. A NULL column counts as 0, so -1
  // still means that no row came.
  auto first = [](void* out, int, char** values, char**) {
    *static_cast<std::int64_t*>(out) = values[0] ? std::stoll(values[0]) : 0;
    return 0;
  };
  char* error = nullptr;
  if (sqlite3_exec(db, sql, first, &value, &error) != SQLITE_OK) ADD_FAILURE() << error;
  sqlite3_free(error);
  sqlite3_close(db);
  return value;
}

}  // namespace tessaron::testing
