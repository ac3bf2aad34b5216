// The async runtime the commands run on: one io_context served by a few worker threads, plus a
// small pool for blocking work (a curl transfer, hashing a large file) that commands await.
#pragma once

#include <atomic>
#include <thread>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>

namespace zelq {

class AsyncRuntime {
 public:
  explicit AsyncRuntime(unsigned workers = 2, unsigned blocking_threads = 2);
  ~AsyncRuntime();
  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  boost::asio::any_io_executor executor() { return m_io.get_executor(); }
  boost::asio::thread_pool::executor_type blocking_executor() { return m_blocking.get_executor(); }

  // Set once shutdown has begun; long blocking work polls it and gives up.
  const std::atomic<bool>& stopping() const { return m_stopping; }

  // Ends the runtime before it returns: running commands are abandoned and their coroutine
  // frames destroyed, which kills their child processes and removes their files; blocking work
  // is asked to stop and awaited. Nothing posted afterwards runs. Idempotent. Call from a thread
  // that is not one of the runtime's own; the process may exit right after.
  void shutdown();

 private:
  // The contexts with their protected shutdown() reachable: it destroys every pending handler
  // (and so every suspended coroutine) now, not when the object goes.
  struct IoContext : boost::asio::io_context {
    using boost::asio::execution_context::shutdown;
  };
  struct ThreadPool : boost::asio::thread_pool {
    using boost::asio::thread_pool::thread_pool;
    using boost::asio::execution_context::shutdown;
  };

  std::atomic<bool> m_stopping{false};
  IoContext m_io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard;
  ThreadPool m_blocking;
  std::vector<std::thread> m_workers;
};

}  // namespace zelq
