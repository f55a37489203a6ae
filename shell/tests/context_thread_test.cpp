// The context-creation thread, inspected with glibc's thread attributes.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>
#include <string>

#include "app.hpp"

namespace tessaron {
namespace {

// Makes new threads default to a small stack for the life of the guard, so
// that an 8 MiB stack can only come from the code under test.
class SmallDefaultStack {
 public:
  SmallDefaultStack() {
    pthread_getattr_default_np(&saved_);
    pthread_attr_t small;
    pthread_attr_init(&small);
    pthread_attr_setstacksize(&small, 256 * 1024);
    pthread_setattr_default_np(&small);
    pthread_attr_destroy(&small);
  }
  ~SmallDefaultStack() {
    pthread_setattr_default_np(&saved_);
    pthread_attr_destroy(&saved_);
  }

 private:
  pthread_attr_t saved_;
};

TEST(ContextThread, AssemblesOnANamedThreadWithAn8MiBStackWhileTheCallerWaits) {
  const SmallDefaultStack small_default;
  const pthread_t caller = pthread_self();
  bool on_other_thread = false;
  std::string name;
  std::size_t stack_bytes = 0;
  auto context = create_context_on_thread([&]() -> Result<Context> {
    on_other_thread = !pthread_equal(pthread_self(), caller);
    char buffer[16] = {};
    pthread_getname_np(pthread_self(), buffer, sizeof buffer);
    name = buffer;
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack_bytes);
    pthread_attr_destroy(&attributes);
    return assemble_embedded_context();
  });
  ASSERT_TRUE(context) << context.error().message;
  EXPECT_TRUE(on_other_thread);
  EXPECT_EQ(name, "create-context");
  EXPECT_GE(stack_bytes, 8u * 1024 * 1024);
  EXPECT_EQ(context->config.product_name, "TESSARON");
}

}  // namespace
}  // namespace tessaron
