// Owning handles for GLib objects, so that no path leaks a reference.
#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace tessaron::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject.
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};

using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gpointer memory) const { g_free(memory); }
};

// Owns a string GLib handed over (transfer full).
using GCharPtr = std::unique_ptr<gchar, GFree>;

inline std::string message_of(const GErrorPtr& error) {
  return error ? error->message : "unknown error";
}

}  // namespace tessaron::gtk
