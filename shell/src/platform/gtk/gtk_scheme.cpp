#include "gtk_scheme.hpp"

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

#include "glib_ptr.hpp"

namespace tessaron::gtk {
namespace {

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    default: return "Internal Server Error";
  }
}

// Hands the answer's buffer to GLib without copying it.
GObjectPtr<GInputStream> stream_over(std::vector<std::uint8_t> body) {
  auto* owned = new std::vector<std::uint8_t>(std::move(body));
  GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                             owned);
  GObjectPtr<GInputStream> stream{g_memory_input_stream_new_from_bytes(bytes)};
  g_bytes_unref(bytes);
  return stream;
}

// Every request is finished here, with the asset or with an empty 404/500,
// so that no load of the page is left hanging.
void answer_scheme_request(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto& server = *static_cast<const SchemeServer*>(user_data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  Answer answer = answer_request(*server.table, path != nullptr ? path : "");
  if (server.log_answers) g_printerr("tessaron: answered %d %s\n", answer.status, path != nullptr ? path : "");

  const auto size = static_cast<gint64>(answer.body.size());
  auto stream = stream_over(std::move(answer.body));
  GObjectPtr<WebKitURISchemeResponse> response{webkit_uri_scheme_response_new(stream.get(), size)};
  webkit_uri_scheme_response_set_status(response.get(), answer.status, reason_phrase(answer.status));
  if (!answer.content_type.empty()) {
    webkit_uri_scheme_response_set_content_type(response.get(), std::string(answer.content_type).c_str());
  }
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* web_context, const config::Application& app, const SchemeServer& server) {
  const std::string scheme(app.scheme);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), answer_scheme_request,
                                         const_cast<SchemeServer*>(&server), nullptr);
  // Secure: the page is a secure context (crypto.randomUUID, clipboard).
  // CORS-enabled: its crossorigin loads of its own scheme are allowed.
  // Never "local": that breaks crossorigin module scripts.
  auto* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace tessaron::gtk
