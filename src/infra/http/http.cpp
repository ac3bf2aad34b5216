/*
 * Runs one HTTPS GET on a libcurl easy handle on the blocking pool and streams its body through a
 * caller's sink. perform() configures the handle, points both curl callbacks at one Transfer
 * record on its stack, and once curl_easy_perform returns reads the flags those callbacks set to
 * pick the failure text. on_body enforces the body cap and feeds the sink and listener, while
 * on_progress polls the stop and cancel flags and the overall deadline. get_to wraps perform in a
 * task for run_blocking; get builds a sink that appends to a shared string reserved from the
 * announced length.
 */
#include "infra/http/http.hpp"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "config/build_settings.hpp"
#include "infra/http/http_platform.hpp"
#include "infra/os/memory_hint.hpp"
#include "infra/runtime/blocking.hpp"

namespace zelq::http {
namespace {

// Bodies from this size on are reserved in huge pages where the system has them.
constexpr std::size_t large_body = std::size_t{4} << 20;

// State shared by the write and progress callbacks of one perform() call; it lives on perform's
// stack, so every pointer in it must stay valid until curl_easy_perform returns.
struct Transfer {
  CURL* handle;
  std::size_t max_body;
  const std::atomic<bool>* stop;
  const std::atomic<bool>* cancel;
  const ProgressListener* progress;
  const BodySink* sink;
  const Timeouts* timeouts;
  std::chrono::steady_clock::time_point began = std::chrono::steady_clock::now();
  // Counts only bytes the sink accepted; it is perform's result on success.
  std::size_t received = 0;
  bool too_large = false;
  bool refused = false;  // the sink did not take a piece
  // Makes on_start fire once: before the first piece, or after a successful empty transfer.
  bool started = false;
  bool cancelled = false;
  std::optional<std::chrono::seconds> overdue = {};  // set when the overall deadline passed
};

// How long a transfer of `size` bytes may take in all.
std::chrono::seconds allowed_time(const Timeouts& timeouts, std::size_t size) {
  // A zero rate is raised to 1 so the division is defined, and the size is rounded up to whole
  // seconds: grace 60 s, rate 32768 and size 100000 give 60 + 4 = 64 s.
  const std::size_t rate = std::max<std::size_t>(timeouts.min_average_rate, 1);
  return timeouts.grace + std::chrono::seconds((size + rate - 1) / rate);
}

// The Content-Length of the final response (after any redirect), when it has one.
std::optional<std::size_t> announced_length(CURL* h) {
  // curl gives -1 when no length is known; a failed query is treated the same way.
  curl_off_t length = -1;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
    return std::nullopt;
  return static_cast<std::size_t>(length);
}

void start(Transfer& t) {
  t.started = true;
  const auto length = announced_length(t.handle);
  if (t.progress->on_start) t.progress->on_start(length);
}

// curl's write callback: returning anything but n aborts the transfer, and the flag set here tells
// perform which abort it was.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (!t->started) start(*t);
  // Checked before the sink sees the piece, so no byte past max_body reaches it; with max_body
  // 1000 and 900 received, a 200-byte piece is refused whole.
  if (t->received + n > t->max_body) {
    t->too_large = true;
    return 0;  // makes curl abort the transfer
  }
  if (!(*t->sink)(std::string_view(data, n))) {
    t->refused = true;
    return 0;
  }
  t->received += n;
  if (t->progress->on_chunk) t->progress->on_chunk(n);
  return n;
}

// Tells a transfer's listener that it has ended, if it heard it begin, however perform() returns.
struct EndNotice {
  const Transfer& t;
  // end_notice is declared after t in perform, so this runs before t is destroyed, on every return
  // path including the early ones.
  ~EndNotice() {
    if (t.started && t.progress->on_end) t.progress->on_end();
  }
};

// curl calls this at least once a second, also while nothing arrives.
int on_progress(void* user, curl_off_t download_total, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // Stop is checked before cancel and sets no flag, so a shutdown surfaces as curl's own abort
  // message rather than the cancellation text.
  if (t->stop != nullptr && t->stop->load()) return 1;
  if (t->cancel != nullptr && t->cancel->load()) {
    t->cancelled = true;
    return 1;
  }
  // The deadline's size is the announced total capped at max_body, or max_body when unknown;
  // default timeouts with package_cap give 60 + 32768 = 32828 s.
  const std::size_t size = download_total > 0
                               ? std::min(static_cast<std::size_t>(download_total), t->max_body)
                               : t->max_body;
  const auto allowed = allowed_time(*t->timeouts, size);
  if (std::chrono::steady_clock::now() - t->began > allowed) {
    t->overdue = allowed;
    return 1;
  }
  return 0;
}

// Reads certificates from the PEM text one after another until none is left, adding each to the
// store before freeing this copy.
void add_certificates(X509_STORE* store, std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);
    X509_free(cert);
  }
  BIO_free(bio);
}

// Adds the build's extra CA certificates, and the client's (`pem`, a std::string), to the store
// that already holds the system ones.
CURLcode add_extra_ca(CURL*, void* ssl_ctx, void* pem) {
  // curl calls this with the connection's SSL_CTX before the handshake, so the added roots apply
  // to this transfer and its redirects.
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  add_certificates(store, config::extra_ca_pem);
  add_certificates(store, *static_cast<const std::string*>(pem));
  return CURLE_OK;
}

std::expected<std::size_t, std::string> perform(
    const std::string& url, std::size_t max_body, const std::atomic<bool>* stop,
    const std::atomic<bool>* cancel, const Timeouts& timeouts, const ProgressListener& progress,
    const BodySink& sink, const std::string& extra_ca_pem) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
  if (!handle) return std::unexpected(std::string("curl_easy_init failed"));
  CURL* h = handle.get();
  Transfer t{.handle = h,
             .max_body = max_body,
             .stop = stop,
             .cancel = cancel,
             .progress = &progress,
             .sink = &sink,
             .timeouts = &timeouts};
  // curl writes its message here during perform; zero-filled so an empty first byte means no
  // message.
  char error[CURL_ERROR_SIZE] = {};
  const EndNotice end_notice{t};

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Applies to the first URL and every redirect target, so a redirect to plain HTTP fails.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
  // A status of 400 or more makes perform fail instead of passing the error page to the sink.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, timeouts.low_speed_bytes);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeouts.low_speed_time.count()));
  // Lets curl refuse early when the announced length is over the cap; on_body still enforces the
  // cap when no length is announced.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_body));
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // Without this, curl never calls on_progress, and cancel, stop and the deadline would go
  // unchecked.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  // A larger receive buffer halves the callbacks of a big package.
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 512L * 1024);
  // The system's own roots on every system; the build's extra CA only ever beside them.
  curl_easy_setopt(h, CURLOPT_SSL_OPTIONS, system_tls_options());
  if (const auto proxy = system_proxy()) {
    curl_easy_setopt(h, CURLOPT_PROXY, proxy->proxy.c_str());
    if (!proxy->no_proxy.empty()) curl_easy_setopt(h, CURLOPT_NOPROXY, proxy->no_proxy.c_str());
  }
  if (!config::extra_ca_pem.empty() || !extra_ca_pem.empty()) {
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, add_extra_ca);
    // The address stays valid because extra_ca_pem outlives perform.
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &extra_ca_pem);
  }

  const CURLcode code = curl_easy_perform(h);
  // A callback abort also makes curl return an error code, so the callbacks' flags are checked
  // first to report the specific cause.
  if (t.cancelled) return std::unexpected(std::string("the transfer was cancelled"));
  if (t.refused) return std::unexpected(std::string("the body could not be kept"));
  // CURLE_FILESIZE_EXCEEDED comes from the MAXFILESIZE check on an announced length.
  if (t.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return std::unexpected("Maximum file size exceeded: the body is larger than "
                           + std::to_string(max_body) + " bytes");
  if (t.overdue)
    return std::unexpected("Operation timed out: the transfer took longer than "
                           + std::to_string(t.overdue->count()) + " s");
  if (code != CURLE_OK)
    return std::unexpected(std::string(error[0] != '\0' ? error : curl_easy_strerror(code)));
  if (!t.started) start(t);  // an empty body
  return t.received;
}

}  // namespace

void global_init() {
  static std::once_flag once;
  // call_once makes repeated calls, such as one per Client, initialise curl only once.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Client::Client(boost::asio::thread_pool::executor_type blocking, const std::atomic<bool>* stop,
               Timeouts timeouts, std::string extra_ca_pem)
    : m_blocking(blocking),
      m_stop(stop),
      m_timeouts(timeouts),
      m_extra_ca_pem(std::move(extra_ca_pem)) {
  global_init();
}

boost::asio::awaitable<std::expected<std::size_t, std::string>> Client::get_to(
    std::string url, std::size_t max_body, BodySink sink, ProgressListener progress,
    const std::atomic<bool>* cancel) const {
  // The task captures the URL, sink, listener, timeouts and CA text by value, so the pool thread
  // does not refer to this Client's members; stop and cancel remain pointers that must outlive the
  // transfer.
  auto work = [url = std::move(url), max_body, stop = m_stop, cancel, timeouts = m_timeouts,
               progress = std::move(progress), sink = std::move(sink), ca = m_extra_ca_pem] {
    return perform(url, max_body, stop, cancel, timeouts, progress, sink, ca);
  };
  co_return co_await run_blocking<std::expected<std::size_t, std::string>>(m_blocking,
                                                                           std::move(work));
}

boost::asio::awaitable<std::expected<std::string, std::string>> Client::get(
    std::string url, std::size_t max_body, ProgressListener progress) const {
  // The body is reserved once from the announced length, so a large one is not copied through a
  // chain of reallocations.
  auto body = std::make_shared<std::string>();
  // The caller's listener is copied with only on_start wrapped, so on_chunk and on_end pass
  // through unchanged.
  ProgressListener reserving = progress;
  reserving.on_start = [body, on_start =
                                  std::move(progress.on_start)](std::optional<std::size_t> length) {
    // A missing or zero length reserves nothing; 4 MiB or more also gets the large-buffer hint.
    if (length && *length > 0) {
      body->reserve(*length);
      if (*length >= large_body) platform::advise_large_buffer(body->data(), body->capacity());
    }
    if (on_start) on_start(length);
  };
  // Shared ownership keeps body alive in both lambdas and after get_to returns. This sink never
  // refuses, so get fails only on the cap, time, cancellation or the network.
  BodySink keep = [body](std::string_view piece) {
    body->append(piece);
    return true;
  };
  auto got = co_await get_to(std::move(url), max_body, std::move(keep), std::move(reserving));
  if (!got) co_return std::unexpected(std::move(got.error()));
  co_return std::move(*body);
}

}  // namespace zelq::http
