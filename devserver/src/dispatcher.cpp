/*
 * Takes each request through route(), which picks the answer, finish(), which adds the common
 * headers, and log_request(). route() checks the host and origin first, then a simulated outage,
 * preflights and injected faults, and only then asks a router, so a refused caller reaches neither
 * a fault nor a handler. An answer with slow work goes through in two steps: dispatch() returns it
 * unlogged, and complete() finishes and logs the answer its continuation makes.
 */
#include "dispatcher.hpp"

#include "server.hpp"
#include "services.hpp"

namespace tessaron {
namespace {

constexpr std::string_view rest_base = "/api/v1";
constexpr std::string_view test_base = "/__test";

// Matches whole path segments: for the base "/api/v1", "/api/v1/x" gives "/x" and "/api/v1" gives
// an empty rest, but "/api/v10" gives nothing. The result is a view into path.
std::optional<std::string_view> under(std::string_view path, std::string_view base) {
  if (path.rfind(base, 0) != 0) return std::nullopt;
  const auto rest = path.substr(base.size());
  if (!rest.empty() && rest.front() != '/') return std::nullopt;
  return rest;
}

ApiResponse injected(const Fault& fault) {
  switch (fault.kind) {
    case Fault::Kind::bad_json:
      // Announced as JSON, as a broken backend would.
      return ApiResponse::of_bytes("<!doctype html><p>Injected answer that is not JSON",
                                   std::string(json_content_type));
    case Fault::Kind::hang:
      return ApiResponse::error(http::status::gateway_timeout, "Injected delay (test control).");
    case Fault::Kind::answer:
      return ApiResponse::of(fault.answer);
    case Fault::Kind::status:
    case Fault::Kind::drop:  // closed unanswered by the caller; this only goes to the log
      break;
  }
  auto response = ApiResponse::error(static_cast<http::status>(fault.status), "Injected failure (test control).");
  // HTTP allows no content in answers with these statuses.
  if (fault.status == 204 || fault.status == 205 || fault.status == 304) response.body.reset();
  return response;
}

ApiResponse route(Services& services, const ApiRequest& request, Outcome& outcome) {
  if (!host_may_call(services, request.host)) {
    return ApiResponse::error(http::status::forbidden, "This host name may not call the devserver.");
  }
  // Only a request that names an origin is judged by it; one without the header passes, unlike in
  // origin_may_connect().
  if (request.has_origin && !services.cors.allows(request.origin)) {
    return ApiResponse::error(http::status::forbidden, "This origin may not call the devserver.");
  }
  // Only paths below /api/v1 are asked about, so /__test still answers during a simulated outage.
  // Standing before the OPTIONS branch, it drops preflights too. The response returned is only a
  // filler, as drop closes the connection.
  if (const auto rest = under(request.path, rest_base); rest && services.test_control.down_for(*rest)) {
    outcome.drop = true;
    return ApiResponse::no_content();
  }
  // Answered for any path, whether or not a route exists. Returning before take_fault() keeps a
  // preflight from meeting the fault meant for the call that follows it.
  if (request.method == http::verb::options) {
    auto response = ApiResponse::no_content();
    if (request.has_origin) response.headers = services.cors.preflight_headers(request.origin);
    response.headers.emplace_back("Allow", "GET, POST, DELETE, OPTIONS");
    return response;
  }
  if (auto rest = under(request.path, rest_base)) {
    if (auto fault = services.test_control.take_fault(request.method, *rest)) {
      // A hang is a delay followed by the 504 from injected(); the other kinds are not held back.
      if (fault->kind == Fault::Kind::hang) outcome.delay = std::chrono::milliseconds(fault->delay_ms);
      outcome.drop = fault->kind == Fault::Kind::drop;
      return injected(*fault);
    }
    return services.router.handle(request, *rest, services);
  }
  // With test control off, these paths fall through to the same 404 as unknown ones.
  if (auto rest = under(request.path, test_base); rest && services.options.test_control) {
    return services.test_router.handle(request, *rest, services);
  }
  return ApiResponse::error(http::status::not_found, "There is no such resource.");
}

}  // namespace

// Cuts the port off before the check: "localhost:8080" becomes "localhost" and "[::1]:8080"
// becomes "::1". A bare "::1" has more than one colon and stays whole. On a listener that is not
// loopback, every name passes.
bool host_may_call(const Services& services, std::string_view host) {
  if (!services.loopback_listener) return true;
  if (host.starts_with('[')) {
    host = host.substr(1, host.find(']') - 1);
  } else if (const auto colon = host.find(':'); colon != std::string_view::npos && host.rfind(':') == colon) {
    host = host.substr(0, colon);
  }
  return !host.empty() && is_loopback_address(std::string(host));
}

ApiResponse finish(Services& services, const ApiRequest& request, ApiResponse response) {
  // route() has already given OPTIONS answers their own CORS headers, so adding these would double
  // them. A refused origin gets none.
  if (request.has_origin && services.cors.allows(request.origin) && request.method != http::verb::options) {
    for (auto& header : services.cors.response_headers(request.origin)) response.headers.push_back(std::move(header));
  }
  response.headers.emplace_back("Vary", "Origin");
  response.headers.emplace_back("Cache-Control", "no-store");
  response.headers.emplace_back("X-Content-Type-Options", "nosniff");
  return response;
}

Outcome dispatch(Services& services, const ApiRequest& request) {
  Outcome outcome;
  // route() writes delay and drop into outcome through its reference; the assignment replaces only
  // the response, so both survive.
  outcome.response = finish(services, request, route(services, request, outcome));
  const bool test_call = under(request.path, test_base).has_value();
  // An answer that waits for slow work is logged when it is made (complete());
  // a dropped call with status 0: it got no answer.
  if (!test_call && !outcome.response.slow_work) {
    log_request(services, request, outcome.drop ? 0 : static_cast<unsigned>(outcome.response.status));
  }
  return outcome;
}

ApiResponse complete(Services& services, const ApiRequest& request, const Continuation& continuation) {
  auto response = finish(services, request, guarded(request, continuation));
  log_request(services, request, static_cast<unsigned>(response.status));
  return response;
}

void log_request(Services& services, const ApiRequest& request, unsigned status) {
  if (!services.options.test_control) return;
  // A missing Origin is logged as nullopt, which keeps it apart from an empty one.
  services.test_control.log({SimClock::system_ms(), std::string(http::to_string(request.method)), request.path,
                             request.query_text,
                             request.has_origin ? std::optional<std::string>(request.origin) : std::nullopt, status});
}

std::size_t body_limit_for(const Services& services, const ApiRequest& request) {
  const auto fallback = services.options.limits.body_bytes;
  // The router decides by route; paths outside /api/v1, those below /__test included, get the
  // configured limit.
  if (auto rest = under(request.path, rest_base)) return services.router.body_limit_for(request, *rest, fallback);
  return fallback;
}

std::size_t largest_body_limit(const Services& services) {
  return services.router.largest_body_limit(services.options.limits.body_bytes);
}

bool origin_may_connect(const Services& services, const ApiRequest& request) {
  return request.has_origin && services.cors.allows(request.origin);
}

}  // namespace tessaron
