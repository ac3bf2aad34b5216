#include "infra/async_runtime.hpp"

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
  // Queued blocking work is dropped; work already running sees m_stopping and returns soon.
  m_blocking.stop();
  m_blocking.join();
  // Suspended commands are destroyed with the io_context, after the pool: nothing can complete
  // into them any more.
}

}  // namespace zelq
