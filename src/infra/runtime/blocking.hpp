// Running blocking work (a curl transfer, hashing a file) on the blocking pool, awaited from a
// coroutine on the runtime, which goes on serving other tasks meanwhile.
#pragma once

#include <utility>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace zelq {

// Calls `fn()` on a thread of `pool` and resumes the caller on its own executor with the
// result. If the pool is stopped before `fn` runs, the caller is abandoned (its frame is
// destroyed with the runtime at shutdown).
template <class R, class F>
boost::asio::awaitable<R> run_blocking(boost::asio::thread_pool::executor_type pool, F fn) {
  namespace asio = boost::asio;
  // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
  auto initiation = [pool, fn = std::move(fn)](auto handler) mutable {
    auto work = asio::make_work_guard(asio::get_associated_executor(handler));
    asio::post(
        pool, [fn = std::move(fn), handler = std::move(handler), work = std::move(work)]() mutable {
          R result = fn();
          auto home = work.get_executor();
          asio::post(home, [handler = std::move(handler), result = std::move(result)]() mutable {
            std::move(handler)(std::move(result));
          });
        });
  };
  co_return co_await asio::async_initiate<const asio::use_awaitable_t<>, void(R)>(
      std::move(initiation), asio::use_awaitable);
}

}  // namespace zelq
