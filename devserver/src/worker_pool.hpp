#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaron {

// A few threads for slow work that must not hold up the network thread (the
// argon2id hash of a sign-in). The queue is bounded: a full one refuses at once.
class WorkerPool {
 public:
  WorkerPool(std::size_t threads, std::size_t queue_limit);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Whether submit() would take a job now. Only the network thread submits, so
  // the answer holds until it submits.
  bool has_room() const;
  // Queues the job; false when the queue is full or the pool has stopped.
  bool submit(std::function<void()> job);
  // Lets the jobs in progress finish, drops the queued ones and joins the threads.
  void stop();

 private:
  void work();

  const std::size_t queue_limit_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopped_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tessaron
