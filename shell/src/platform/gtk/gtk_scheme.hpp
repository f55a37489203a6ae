// The private scheme that serves the embedded page to the web view.
#pragma once

#include <webkit2/webkit2.h>

#include "../../assets.hpp"
#include "../../config.hpp"

namespace tessaron::gtk {

struct SchemeServer {
  const AssetTable* table;
  // Test builds: one line on standard error for every answer, so that a
  // test can see which assets the page asked for, and how often.
  bool log_answers;
};

// Registers `app.scheme` on the web context, answering from the server's
// table; `server` must outlive the context.
void register_asset_scheme(WebKitWebContext* web_context, const config::Application& app, const SchemeServer& server);

}  // namespace tessaron::gtk
