#pragma once
#include <chrono>
#include <cstddef>
#include <string_view>

#include "api_types.hpp"

namespace tessaron {

struct Services;

// The answer to one request, how long to hold it back (injected hangs), or
// that the connection is closed without one (injected drops, a backend down).
struct Outcome {
  ApiResponse response;
  std::chrono::milliseconds delay{0};
  bool drop = false;
};

// Everything between the wire and the routes: the origin check and CORS, the
// preflights, /api/v1 and /__test/ prefixes, injected faults and the request log.
Outcome dispatch(Services& services, const ApiRequest& request);

// The answer a route's continuation makes once its slow work is done, finished
// and logged as dispatch() does it.
ApiResponse complete(Services& services, const ApiRequest& request, const Continuation& continuation);

// An answer made outside the routes (limits, parse errors, refused upgrades),
// with the same common and CORS headers as any other.
ApiResponse finish(Services& services, const ApiRequest& request, ApiResponse response);

// The body limit for a request with this method, path and content type, and the largest of all.
std::size_t body_limit_for(const Services& services, const ApiRequest& request);
std::size_t largest_body_limit(const Services& services);

// Whether a request with this Host header is answered: on a loopback listener
// only loopback names are, so that a foreign page whose name is re-pointed at
// 127.0.0.1 cannot read the server.
bool host_may_call(const Services& services, std::string_view host);

// Whether the origin of a WebSocket upgrade may connect; a missing Origin may not.
bool origin_may_connect(const Services& services, const ApiRequest& request);

// Adds the request to the test-control log.
void log_request(Services& services, const ApiRequest& request, unsigned status);

}  // namespace tessaron
