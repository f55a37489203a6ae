#pragma once
// The devserver in-process on an ephemeral loopback port, and a small Beast
// client to call it.
#include <boost/beast/http/verb.hpp>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "options.hpp"
#include "server.hpp"
#include "services.hpp"

namespace tessaron::testing {

using json = nlohmann::json;
using verb = boost::beast::http::verb;
using Headers = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* demo_password = "correct-horse-battery";
inline constexpr const char* shell_origin = "tessaron://localhost";

struct HttpResult {
  unsigned status = 0;
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;

  json body_json() const;
  std::string header(const std::string& lower_name) const;
  bool has_header(const std::string& lower_name) const { return headers.count(lower_name) > 0; }
  std::string error() const;  // the "error" member, or empty
};

// Options for a test server: temporary database, port 0, test controls on,
// no grace period at stop.
ServerOptions test_options();

class TestServer {
 public:
  // `add_routes` may add routes of the test's own before the server answers.
  explicit TestServer(const std::function<void(ServerOptions&)>& adjust = {},
                      const std::function<void(Router&)>& add_routes = {});
  ~TestServer();

  unsigned short port() const { return server_->port(); }
  Services& services() { return server_->services(); }
  const std::filesystem::path& database_path() const { return database_; }

  HttpResult call(verb method, const std::string& target, const std::optional<json>& body = std::nullopt,
                  const Headers& headers = {});
  HttpResult get(const std::string& path, const std::string& token = "");
  HttpResult post(const std::string& path, const json& body, const std::string& token = "");
  HttpResult del(const std::string& path, const std::string& token);
  // Signs in through /auth/login; fails the test when it does not get a token.
  std::string login(const std::string& user, const std::string& device = "TESSARON desktop");
  // A fingerprint of every row of every table, read through a separate connection.
  std::string database_fingerprint() const;

 private:
  std::filesystem::path directory_;
  std::filesystem::path database_;
  std::unique_ptr<Server> server_;
  std::thread thread_;
};

// Sends `raw` bytes and reads one response (or nothing when the server closes).
std::optional<HttpResult> send_raw(unsigned short port, const std::string& raw);
HttpResult send_request(unsigned short port, verb method, const std::string& target, const std::string& body,
                        const Headers& headers);

std::string bearer(const std::string& token);

// Runs fixed SQL on the test database through a connection of its own; the
// first column of the last row, -1 when there is none.
std::int64_t run_sql(const TestServer& server, const char* sql);

// Asks `condition` every 50 ms until it holds (true) or `timeout` has passed (false).
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace tessaron::testing
