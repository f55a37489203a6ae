#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api_types.hpp"
#include "permissions.hpp"

namespace tessaron {

struct Services;

// Who is calling: the account behind a valid bearer token.
struct Caller {
  std::string account_id;
  std::string username;
  std::string session_id;
  std::string audience;
  std::set<std::string, std::less<>> permissions;

  bool can(std::string_view permission) const { return permissions.contains(permission); }
};

// What a route asks of the caller. The router checks it before the handler runs.
struct Require {
  enum class Level { open, signed_in, staff };
  Level level = Level::staff;
  std::string permission;  // one of permission::… besides staff access; empty: none

  static Require open() { return {Level::open, {}}; }
  static Require signed_in() { return {Level::signed_in, {}}; }
  static Require staff(std::string_view permission = {}) { return {Level::staff, std::string(permission)}; }
};

class RequestContext {
 public:
  RequestContext(const ApiRequest& request, Services& services, const Caller* caller,
                 std::map<std::string, std::string> params);

  const ApiRequest& request;
  Services& services;

  // The signed-in caller; only for routes that require one.
  const Caller& caller() const;
  const std::string& param(const std::string& name) const;
  std::optional<std::string> query(const std::string& name) const;
  // The JSON object in the body; 400 with a sentence when there is none or it is not an object.
  const json& body();
  // The body as it came, for routes that take bytes (see Route::content_type).
  const std::string& bytes() const { return request.body; }

 private:
  const Caller* caller_;
  std::map<std::string, std::string> params_;
  std::optional<json> body_;
};

using Handler = std::function<ApiResponse(RequestContext&)>;

struct Route {
  http::verb method;
  std::string pattern;  // "/auth/sessions/:id": ":" starts a parameter segment
  Require require;
  Handler handler;
  // POST routes that share a path are told apart by the body's "action".
  std::string action;
  // GET routes that share a path: this one answers when the query has this name.
  std::string query_flag;
  // Routes that share a path and method: this one answers only to a body of
  // this media type ("application/octet-stream"), read with bytes(); the
  // routes without one answer to the rest, and read JSON.
  std::string content_type;
  std::size_t body_limit = 0;  // 0: the server's default
};

// Runs `make`: an HttpError becomes its refusal, any other exception a 500 (logged).
ApiResponse guarded(const ApiRequest& request, const std::function<ApiResponse()>& make);

// Resources register their routes here; the router finds the route for a
// request, checks the token and the permissions, and calls the handler.
class Router {
 public:
  void add(Route route);
  // `path` is relative to the REST base: "/auth/login".
  ApiResponse handle(const ApiRequest& request, std::string_view path, Services& services) const;
  // The largest body limit of the routes the request may reach (`fallback` for those without one).
  std::size_t body_limit_for(const ApiRequest& request, std::string_view path, std::size_t fallback) const;
  // The largest body any route takes, at least `fallback`.
  std::size_t largest_body_limit(std::size_t fallback) const;
  const std::vector<Route>& routes() const { return routes_; }

 private:
  struct Match {
    const Route* route;
    std::map<std::string, std::string> params;
  };
  // A route's pattern cut into its segments once, when it is added.
  struct Pattern {
    std::vector<std::string> segments;  // ":name" for a parameter
    int literals;                       // how many are not parameters: more is more specific
  };
  // The routes of the most specific pattern that matches the decoded path.
  std::vector<Match> most_specific(const std::vector<std::string>& segments) const;
  ApiResponse dispatch(const ApiRequest& request, std::string_view path, Services& services) const;

  std::vector<Route> routes_;
  std::vector<Pattern> patterns_;  // one for each of routes_, in its order
};

}  // namespace tessaron
