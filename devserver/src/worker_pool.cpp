/*
 * Runs queued jobs on a fixed set of threads, oldest first. The queue and the stopped flag are
 * shared under one mutex: submit() adds a job and wakes one thread, while stop() sets the flag,
 * empties the queue, wakes every thread and joins it. A job itself runs with the mutex released,
 * so others can be submitted or taken meanwhile.
 */
#include "worker_pool.hpp"

#include <algorithm>

namespace tessaron {

WorkerPool::WorkerPool(std::size_t threads, std::size_t queue_limit) : queue_limit_(queue_limit) {
  // At least one thread, even for 0, or queued jobs would never run.
  for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::has_room() const {
  std::lock_guard lock(mutex_);
  return !stopped_ && queue_.size() < queue_limit_;
}

bool WorkerPool::submit(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_ || queue_.size() >= queue_limit_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::stop() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  // Dropped outside the lock: a job may own things that take a while to close.
  dropped.clear();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopped_ || !queue_.empty(); });
      // Tested before the queue, so a stop wins over waiting jobs.
      if (stopped_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
  }
}

}  // namespace tessaron
