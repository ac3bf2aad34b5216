// How far a package download is, told as it goes: a transfer's listener that reports the bytes
// received and the announced length, as soon as the body begins, then at most once per interval,
// and once more when the transfer ends, so that the last report always holds the final count.
// Nothing is reported for a transfer whose body never began.
#pragma once

#include <functional>

#include "domain/download_count.hpp"
#include "infra/http/http.hpp"
#include "infra/runtime/throttle.hpp"

namespace zelq::release {

// Called on the transfer's thread.
using DownloadReport = std::function<void(const DownloadCount&)>;

http::ProgressListener paced_download_listener(
    DownloadReport report, Throttle::Clock::duration interval = Throttle::default_interval);

}  // namespace zelq::release
