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

  // Ends the runtime: running commands are abandoned (their coroutine frames are destroyed,
  // which kills their child processes and removes their files), blocking work is asked to stop
  // and awaited. Idempotent. Call from a thread that is not one of the runtime's own.
  void shutdown();

 private:
  std::atomic<bool> m_stopping{false};
  boost::asio::io_context m_io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard;
  boost::asio::thread_pool m_blocking;
  std::vector<std::thread> m_workers;
};

}  // namespace zelq
