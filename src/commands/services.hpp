// What the command bodies may use: the running application and the runtime's executors.
#pragma once

#include <atomic>
#include <memory>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/thread_pool.hpp>

#include "domain/download_count.hpp"
#include "infra/http/http.hpp"
#include "infra/release/download_progress.hpp"
#include "infra/runtime/app_handle.hpp"
#include "infra/runtime/async_runtime.hpp"

namespace zelq::commands {

struct Services {
  std::shared_ptr<const AppHandle> app;
  boost::asio::any_io_executor runtime;              // where command tasks run
  boost::asio::thread_pool::executor_type blocking;  // where blocking work runs
  const std::atomic<bool>* stopping = nullptr;       // set when the program shuts down
  http::Timeouts http_timeouts = {};

  // The services of `runtime` for `app`. `runtime` must outlive them.
  static Services of(AsyncRuntime& runtime, std::shared_ptr<const AppHandle> app) {
    return Services{.app = std::move(app),
                    .runtime = runtime.executor(),
                    .blocking = runtime.blocking_executor(),
                    .stopping = &runtime.stopping()};
  }

  // The HTTP client a command uses: the blocking pool, stopped at shutdown.
  http::Client http_client() const { return http::Client(blocking, stopping, http_timeouts); }

  // Tells the page how far a package download is, in `download-progress` events at a readable
  // pace. Its callbacks run on the transfer's thread (emitting is safe from any).
  http::ProgressListener download_events() const {
    return release::paced_download_listener([app = app](const DownloadCount& count) {
      app->emit(download_progress_event, json::Json(count));
    });
  }
};

}  // namespace zelq::commands
