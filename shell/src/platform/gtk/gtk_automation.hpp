// WebDriver support, compiled into the test build tessaron-automation only.
#pragma once

#include <webkit2/webkit2.h>

#include "../../config.hpp"

namespace tessaron::gtk {

// Lets WebKitWebDriver drive the shell: allows automation on the context,
// names the shell in each session's application info, hands the session
// the main view (`*main_view`, read when the session asks for it) and
// closes the window when the session closes the view.
void allow_automation(WebKitWebContext* web_context, const config::Application& app, WebKitWebView* const* main_view);

}  // namespace tessaron::gtk
