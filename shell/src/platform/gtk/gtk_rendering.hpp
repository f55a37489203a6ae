// The web view's compositing on this machine (rendering.hpp): the
// diagnosis switch, else the GL renderer a GPU offers.
#pragma once

#include <webkit2/webkit2.h>

#include <future>

#include "../../rendering.hpp"

namespace tessaron::gtk {

// Starts choosing at once, so that any GL probe overlaps the start of the
// toolkit and the web context.
std::future<Compositing> choose_compositing_for_this_machine();

// Sets the view's policy; call before it loads anything.
void apply_compositing(WebKitWebView* view, Compositing compositing);

}  // namespace tessaron::gtk
