/*
 * Chooses the route for a request and runs its handler after the access checks, then records
 * successful changes. Router::add stores each route beside its split pattern; handle wraps
 * dispatch in guarded, which turns exceptions into error answers. dispatch narrows the routes by
 * path, method, media type and then query flag or body action, and hands the handler a
 * RequestContext that parses the body once. body_limit_for repeats the narrowing up to the media
 * type, through the same helpers. Routes have to be added before requests are handled, since
 * matches point into the stored routes.
 */
#include "router.hpp"

#include <algorithm>
#include <iostream>

#include "services.hpp"
#include "sessions.hpp"

namespace tessaron {
namespace {

// The segments are views into path, so its text has to outlive them. "/a/b" gives "a" and "b";
// "/a/" gives "a" and an empty segment, so it doesn't match the pattern "/a".
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> segments;
  while (!path.empty()) {
    if (path.front() == '/') path.remove_prefix(1);
    const auto slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  return segments;
}

// Parameters of the pattern's segments in `segments`, or nothing when it does not match.
std::optional<std::map<std::string, std::string>> match(const std::vector<std::string>& pattern,
                                                        const std::vector<std::string>& segments) {
  if (pattern.size() != segments.size()) return std::nullopt;
  std::map<std::string, std::string> params;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (!pattern[i].empty() && pattern[i].front() == ':') {
      // An empty segment can't fill a parameter, so "/cases/tickets/attachments/" doesn't reach
      // the route that ends in ":id".
      if (segments[i].empty()) return std::nullopt;
      params.emplace(pattern[i].substr(1), segments[i]);
    } else if (pattern[i] != segments[i]) {
      return std::nullopt;
    }
  }
  return params;
}

std::optional<std::vector<std::string>> decode_segments(std::string_view path) {
  std::vector<std::string> segments;
  // Splitting comes before decoding, so an encoded slash stays inside its segment: "a%2Fb" is the
  // one segment "a/b".
  for (const auto raw : split_path(path)) {
    auto decoded = percent_decode(raw, false);
    if (!decoded) return std::nullopt;
    segments.push_back(std::move(*decoded));
  }
  return segments;
}

std::string method_list(const std::vector<const Route*>& routes) {
  std::vector<std::string> names;
  for (const auto* route : routes) names.emplace_back(http::to_string(route->method));
  // std::unique removes only equal neighbours, so the sort has to come first; /cases/reports with
  // its one GET and four POST routes gives "GET, POST".
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::string list;
  for (const auto& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// The routes among `routes` that take a body of the request's media type:
// those that name it, or else those that name none.
std::vector<const Route*> by_content_type(const std::vector<const Route*>& routes, const ApiRequest& request) {
  std::vector<const Route*> named, unnamed;
  for (const auto* route : routes) {
    if (route->content_type.empty()) {
      unnamed.push_back(route);
    } else if (route->content_type == request.media_type()) {
      named.push_back(route);
    }
  }
  return named.empty() ? unnamed : named;
}

// One entry of the audit trail for a change a signed-in account made: the
// method, the path and the body's action. Refusals change nothing and are not
// written; a route that raised an error has already left through its throw.
void record_change(Services& services, const Caller& caller, const ApiRequest& request, std::string_view path,
                   const std::string& action, const ApiResponse& response) {
  if (static_cast<unsigned>(response.status) >= 300) return;
  // Gives lines such as "POST /cases/reports (claim)".
  std::string text = std::string(http::to_string(request.method)) + " " + std::string(path);
  if (!action.empty()) text += " (" + action + ")";
  record_staff_audit(services, caller.account_id, text);
}

}  // namespace

RequestContext::RequestContext(const ApiRequest& request, Services& services, const Caller* caller,
                               std::map<std::string, std::string> params)
    : request(request), services(services), caller_(caller), params_(std::move(params)) {}

const Caller& RequestContext::caller() const {
  // guarded answers this with a 500; it points to a route registered as open whose handler asks
  // for the caller.
  if (!caller_) throw std::logic_error("route reads the caller but does not require one");
  return *caller_;
}

const std::string& RequestContext::param(const std::string& name) const { return params_.at(name); }

std::optional<std::string> RequestContext::query(const std::string& name) const {
  if (auto it = request.query.find(name); it != request.query.end()) return it->second;
  return std::nullopt;
}

const json& RequestContext::body() {
  if (body_) return *body_;
  if (request.body.empty()) bad_request("The request needs a JSON body.");
  const auto& type = request.content_type;
  // A prefix test, so "application/json; charset=utf-8" passes too.
  if (type.rfind("application/json", 0) != 0) bad_request("Send the body as application/json.");
  // With exceptions switched off, a parse error comes back as a discarded value and becomes a 400
  // instead of the 500 that guarded gives for other exceptions.
  json parsed = json::parse(request.body, nullptr, false);
  if (parsed.is_discarded()) bad_request("The request body is not valid JSON.");
  if (!parsed.is_object()) bad_request("The request body must be a JSON object.");
  // Kept only after all the checks, so dispatch can read the action and the handler its fields
  // from the same parsed object.
  body_ = std::move(parsed);
  return *body_;
}

// routes_ and patterns_ grow together, and most_specific pairs them by index. The count of
// literals is the pattern's rank: "/cases/tickets/attachments/:id" has 3.
void Router::add(Route route) {
  Pattern pattern;
  for (const auto part : split_path(route.pattern)) pattern.segments.emplace_back(part);
  pattern.literals = static_cast<int>(std::count_if(pattern.segments.begin(), pattern.segments.end(),
                                                    [](const std::string& p) { return p.empty() || p.front() != ':'; }));
  routes_.push_back(std::move(route));
  patterns_.push_back(std::move(pattern));
}

std::vector<Router::Match> Router::most_specific(const std::vector<std::string>& segments) const {
  // Literal segments beat parameters.
  std::vector<Match> found;
  // Below any count, so a pattern made of parameters alone, with 0 literals, can still be found. A
  // better score discards the earlier finds and an equal one is added, so the routes that share a
  // path all come back, whatever their method.
  int best = -1;
  for (std::size_t i = 0; i < routes_.size(); ++i) {
    auto params = match(patterns_[i].segments, segments);
    if (!params) continue;
    const int score = patterns_[i].literals;
    if (score < best) continue;
    if (score > best) found.clear();
    best = score;
    found.push_back({&routes_[i], std::move(*params)});
  }
  return found;
}

std::size_t Router::body_limit_for(const ApiRequest& request, std::string_view path, std::size_t fallback) const {
  const auto segments = decode_segments(path);
  if (!segments) return fallback;
  std::vector<const Route*> same_method;
  for (const auto& found : most_specific(*segments)) {
    if (found.route->method == request.method) same_method.push_back(found.route);
  }
  // The body's action plays no part here, so several routes may remain and the largest of their
  // limits applies: a POST to /cases/tickets gets at least reply's limit, whatever its action. If
  // no route remains, the 0 stands and the fallback is returned.
  std::size_t limit = 0;
  for (const auto* route : by_content_type(same_method, request)) {
    limit = std::max(limit, route->body_limit > 0 ? route->body_limit : fallback);
  }
  return limit > 0 ? limit : fallback;
}

std::size_t Router::largest_body_limit(std::size_t fallback) const {
  std::size_t largest = fallback;
  for (const auto& route : routes_) largest = std::max(largest, route.body_limit);
  return largest;
}

ApiResponse guarded(const ApiRequest& request, const std::function<ApiResponse()>& make) {
  try {
    return make();
  } catch (const HttpError& refusal) {
    auto response = ApiResponse::error(refusal.status, refusal.what());
    // Carries over headers such as the Allow that dispatch adds to a 405.
    response.headers = refusal.headers;
    return response;
  } catch (const std::exception& failure) {
    // The cause goes to stderr, while the client gets only a general sentence.
    std::cerr << "tessaron-devserver: " << http::to_string(request.method) << ' ' << request.path
              << " failed: " << failure.what() << '\n';
    return ApiResponse::error(http::status::internal_server_error, "The server could not complete the request.");
  }
}

ApiResponse Router::handle(const ApiRequest& request, std::string_view path, Services& services) const {
  return guarded(request, [&] { return dispatch(request, path, services); });
}

ApiResponse Router::dispatch(const ApiRequest& request, std::string_view path, Services& services) const {
  const auto segments = decode_segments(path);
  if (!segments) bad_request("The path is not valid.");

  const auto on_path = most_specific(*segments);
  if (on_path.empty()) not_found("There is no such resource.");

  std::vector<const Route*> candidates;
  std::map<std::string, std::string> params;
  for (const auto& [route, route_params] : on_path) {
    if (route->method != request.method) continue;
    candidates.push_back(route);
    params = route_params;  // routes of one path and method share their parameter names
  }
  if (candidates.empty()) {
    std::vector<const Route*> allowed;
    for (const auto& m : on_path) allowed.push_back(m.route);
    HttpError refusal(http::status::method_not_allowed, "This resource does not accept that method.");
    refusal.headers.emplace_back("Allow", method_list(allowed));
    throw refusal;
  }

  // Authentication first, so that a missing token is a 401 whatever else is wrong.
  const bool needs_caller = std::any_of(candidates.begin(), candidates.end(), [](const Route* route) {
    // One candidate that isn't open is enough to demand a session, as the route to run hasn't been
    // chosen yet.
    return route->require.level != Require::Level::open;
  });
  std::optional<Caller> caller;
  if (needs_caller) {
    caller = find_caller(services, request.authorization);
    if (!caller) {
      throw HttpError(http::status::unauthorized, "Sign in first: the session is missing, invalid or expired.");
    }
  }

  RequestContext context(request, services, caller ? &*caller : nullptr, std::move(params));

  candidates = by_content_type(candidates, request);
  if (candidates.empty()) {
    std::string types;
    for (const auto& found : on_path) {
      if (found.route->method == request.method) types += (types.empty() ? "" : " or ") + found.route->content_type;
    }
    throw HttpError(http::status::unsupported_media_type, "Send the body as " + types + ".");
  }

  const Route* chosen = nullptr;
  if (request.method == http::verb::get) {
    for (const auto* route : candidates) {
      // A route whose flag is present in the query wins over one without a flag; the flag's value
      // doesn't matter.
      if (!route->query_flag.empty() && context.query(route->query_flag)) chosen = route;
    }
    if (!chosen) {
      for (const auto* route : candidates) {
        if (route->query_flag.empty()) chosen = route;
      }
    }
    if (!chosen) bad_request("This resource needs a query.");
  } else if (candidates.size() == 1 && candidates.front()->action.empty()) {
    // A single route without an action runs without its body being parsed here, so its handler may
    // take a body that isn't JSON.
    chosen = candidates.front();
  } else {
    const auto& action = context.body().value("action", json());
    if (!action.is_string()) bad_request("The request needs an action.");
    for (const auto* route : candidates) {
      if (route->action == action.get<std::string>()) chosen = route;
    }
    if (!chosen) bad_request("Unknown action \"" + action.get<std::string>() + "\".");
  }

  const auto& require = chosen->require;
  // Open routes return before the checks that read caller, which may be empty here, and before
  // record_change, so the router writes no entry for them.
  if (require.level == Require::Level::open) return chosen->handler(context);
  // caller holds a value from here on: the chosen route isn't open, so the sign-in above was
  // demanded. A staff route needs staff_access as well as the permission it names.
  if (require.level == Require::Level::staff && !caller->can(permission::staff_access)) {
    forbidden("Access denied: staff only.");
  }
  if (!require.permission.empty() && !caller->can(require.permission)) {
    forbidden("This needs the permission " + require.permission + ".");
  }
  auto response = chosen->handler(context);
  if (request.method != http::verb::get) record_change(services, *caller, request, path, chosen->action, response);
  return response;
}

}  // namespace tessaron
