#include "infra/runtime/async_runtime.hpp"

namespace zelq {

AsyncRuntime::AsyncRuntime(unsigned workers, unsigned blocking_threads)
    : m_guard(m_io.get_executor()), m_blocking(blocking_threads) {
  for (unsigned i = 0; i < workers; ++i) m_workers.emplace_back([this] { m_io.run(); });
}

AsyncRuntime::~AsyncRuntime() {
  shutdown();
}

void AsyncRuntime::shutdown() {
  if (m_stopping.exchange(true)) return;
  m_guard.reset();
  m_io.stop();
  for (auto& t : m_workers) t.join();
  // Blocking work already running sees m_stopping and returns soon; its completion is queued on
  // the stopped io_context.
  m_blocking.stop();
  m_blocking.join();
  // Commands waiting for blocking work that never started are held by the pool's queue, all
  // others by the io_context's: both are destroyed here, the pool's first, since nothing can
  // complete into them any more.
  m_blocking.shutdown();
  m_io.shutdown();
}

}  // namespace zelq
