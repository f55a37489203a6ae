/*
 * Binds the real thread starter, embedded bundle and platform layer to the steps that `start`
 * runs.
 */
#include "app.hpp"

namespace tessaron {

void run(const LaunchOptions& options) {
  start({
      .start_thread = pthread_create,
      .assemble_context = assemble_embedded_context,
      .build_application = [&options](const Context& context) {
        return platform::build_application(context, options);
      },
  });
}

}  // namespace tessaron
