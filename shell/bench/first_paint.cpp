// Times a program's start on an X display as the screen shows it: starts
// the program, watches the screen's damage and reports, in milliseconds
// after the exec, when its first window was mapped and when the screen
// first showed what it still shows once it has stayed unchanged for the
// settle time (the first view fully painted). Ends the program with SIGTERM.
//
//   first_paint [--settle MS] [--timeout MS] -- PROGRAM [ARGS...]
// prints {"mapped":…,"painted":…,"frames":[…]} (the moments the screen
// changed); exits 1 when nothing settled.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// FNV-1a over the screen's pixels: equal screens, equal hashes.
std::uint64_t screen_hash(Display* display, Window root, int width, int height) {
  XImage* image = XGetImage(display, root, 0, 0, width, height, AllPlanes, ZPixmap);
  std::uint64_t hash = 1469598103934665603ULL;
  const auto bytes = static_cast<std::size_t>(image->bytes_per_line) * image->height;
  for (std::size_t i = 0; i < bytes; ++i) hash = (hash ^ static_cast<unsigned char>(image->data[i])) * 1099511628211ULL;
  XDestroyImage(image);
  return hash;
}

struct Frame {
  double at_ms;
  std::uint64_t hash;
};

int usage() {
  std::fprintf(stderr, "usage: first_paint [--settle MS] [--timeout MS] -- PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  double settle_ms = 1500;
  double timeout_ms = 30000;
  int program = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      program = i + 1;
      break;
    }
    if (i + 1 >= argc) return usage();
    if (arg == "--settle") settle_ms = std::atof(argv[++i]);
    else if (arg == "--timeout") timeout_ms = std::atof(argv[++i]);
    else return usage();
  }
  if (program == 0 || program >= argc) return usage();

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "first_paint: cannot open the display\n");
    return 1;
  }
  int damage_event = 0;
  int damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "first_paint: the display has no DAMAGE extension\n");
    return 1;
  }
  const Window root = DefaultRootWindow(display);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  XSelectInput(display, root, SubstructureNotifyMask);
  const Damage damage = XDamageCreate(display, root, XDamageReportNonEmpty);
  std::vector<Frame> frames{{0, screen_hash(display, root, width, height)}};

  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[program], argv + program);
    std::perror("first_paint: exec");
    _exit(127);
  }

  std::optional<double> mapped;
  for (;;) {
    const double now = ms_since(start);
    if (mapped && now - frames.back().at_ms >= settle_ms) break;
    if (now >= timeout_ms) break;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    if (XPending(display) == 0) poll(&connection, 1, 20);
    bool damaged = false;
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && !event.xmap.override_redirect && !mapped) mapped = ms_since(start);
      if (event.type == damage_event + XDamageNotify) damaged = true;
    }
    if (!damaged) continue;
    XDamageSubtract(display, damage, None, None);
    const double at = ms_since(start);
    const auto hash = screen_hash(display, root, width, height);
    if (hash != frames.back().hash) frames.push_back({at, hash});
  }

  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  const bool settled = mapped && ms_since(start) < timeout_ms;
  if (!settled) {
    std::fprintf(stderr, "first_paint: the screen did not settle within %.0f ms\n", timeout_ms);
    return 1;
  }
  const Frame* painted = &frames.back();
  for (const auto& frame : frames) {
    if (frame.hash == painted->hash) {
      painted = &frame;
      break;
    }
  }
  std::printf("{\"mapped\":%.1f,\"painted\":%.1f,\"frames\":[", *mapped, painted->at_ms);
  for (std::size_t i = 1; i < frames.size(); ++i) std::printf("%s%.1f", i > 1 ? "," : "", frames[i].at_ms);
  std::printf("]}\n");
  XCloseDisplay(display);
  return 0;
}
