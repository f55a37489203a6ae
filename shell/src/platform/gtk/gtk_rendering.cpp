#include "gtk_rendering.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace tessaron::gtk {
namespace {

// Without a DRM render node there is no GPU to draw with: Mesa would fall
// back to llvmpipe. Looking costs a directory read, not a driver load.
bool has_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

// What GL_RENDERER says in a 1x1 pbuffer context on the display WebKit's
// processes use without a window system (surfaceless), else the default one;
// empty when none can be made. Loading the driver takes tens of
// milliseconds, so this runs only where a render node exists.
std::string gl_renderer() {
  EGLDisplay display = EGL_NO_DISPLAY;
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return {};

  std::string renderer;
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  EGLConfig config{};
  EGLint found = 0;
  if (eglBindAPI(EGL_OPENGL_ES_API) && eglChooseConfig(display, wanted, &config, 1, &found) && found == 1) {
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, version);
    if (surface != EGL_NO_SURFACE && context != EGL_NO_CONTEXT &&
        eglMakeCurrent(display, surface, surface, context)) {
      if (const GLubyte* name = glGetString(GL_RENDERER)) renderer = reinterpret_cast<const char*>(name);
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
  }
  eglTerminate(display);
  eglReleaseThread();
  return renderer;
}

}  // namespace

std::future<Compositing> choose_compositing_for_this_machine() {
  const char* value = g_getenv(compositing_variable);
  auto requested = parse_compositing_switch(value);
  if (!requested) {
    g_printerr("tessaron: %s is \"on\" or \"off\", not \"%s\"; choosing by the GL renderer\n", compositing_variable,
               value);
    requested = CompositingSwitch::automatic;
  }
  if (*requested == CompositingSwitch::automatic && has_render_node()) {
    return std::async(std::launch::async, [] {
      return choose_compositing(CompositingSwitch::automatic, [] { return classify_renderer(gl_renderer()); });
    });
  }
  // Known at once: forced, or no GPU to ask.
  std::promise<Compositing> known;
  known.set_value(choose_compositing(*requested, [] { return Renderer::none; }));
  return known.get_future();
}

void apply_compositing(WebKitWebView* view, Compositing compositing) {
  auto* settings = webkit_web_view_get_settings(view);
  switch (compositing) {
    case Compositing::engine_default: return;
    case Compositing::always:
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
      return;
    case Compositing::never:
      webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
      return;
  }
}

}  // namespace tessaron::gtk
