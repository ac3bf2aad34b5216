// Package verification and download speed, side by side with the standard tools in one run:
//  - verify_shipped_package on a 256 MiB shipped package vs `openssl dgst -sha256`, with the
//    process's peak RSS before and after (it must not grow with the file);
//  - stage_package (manifest, signature, the package streamed into its temporary file while
//    hashed, digest) of a 256 MiB package from the loopback nginx vs `curl -o /dev/null` on the
//    same URL, and vs `curl | openssl dgst`, which like us both downloads and hashes;
//  - the peak RSS of staging a 16 MiB and a 256 MiB package: it must not grow with the size.
// ZELQ_BENCH_DOWNLOAD_ONLY=1 runs the download comparison alone. --smoke runs every part once
// with packages of 1 and 2 MiB: it shows that the benchmark still runs, and measures nothing.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

#include "infra/crypto/crypto.hpp"
#include "infra/release/payload.hpp"
#include "infra/release/stage_package.hpp"
#include "infra/release/update_feed.hpp"
#include "measure.hpp"
#include "support/child.hpp"
#include "support/release_host.hpp"

namespace {

using namespace zelq;
using namespace zelq::bench;
constexpr std::size_t mib = std::size_t{1} << 20;

struct Sizes {
  std::size_t package;              // the package verified and downloaded
  int runs;                         // rounds of each comparison
  std::vector<std::size_t> staged;  // the packages whose staging's peak RSS is shown
};
const Sizes full{256 * mib, 5, {16 * mib, 256 * mib}};
const Sizes smoke{1 * mib, 1, {1 * mib, 2 * mib}};

// Writes `size` pseudo-random bytes in 1 MiB pieces (never all in memory); returns the digest.
std::string write_random_file(const std::filesystem::path& file, std::size_t size) {
  std::ofstream out(file, std::ios::binary);
  std::mt19937_64 rng(42);
  std::string chunk(1 << 20, '\0');
  crypto::Sha256 hasher;
  for (std::size_t done = 0; done < size; done += chunk.size()) {
    for (std::size_t i = 0; i < chunk.size(); i += 8) {
      const auto v = rng();
      std::memcpy(chunk.data() + i, &v, 8);
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    hasher.update(chunk);
  }
  const auto digest = hasher.finish();
  return crypto::hex_lower(digest);
}

void run_tool(const std::string& program, const std::vector<std::string>& args) {
  const auto r = test::run_child(program, args, "", {}, std::chrono::minutes(5));
  if (r.exit_code != 0) throw std::runtime_error(program + " failed: " + r.err);
}

void report(const char* name, std::size_t size, double seconds) {
  std::printf("  %-26s %7.3f s  %6.0f MiB/s\n", name, seconds,
              static_cast<double>(size) / mib / seconds);
}

void bench_verify(const test::TempDir& dir, const Sizes& sizes) {
  const auto package = dir / "zelq-tv.ipk";
  run_tool("/usr/bin/openssl", {"dgst", "-sha256", package.string()});  // warm the page cache
  std::vector<double> ours, openssl;
  const long rss_before = peak_rss_kib();
  for (int i = 0; i < sizes.runs; ++i) {
    ours.push_back(seconds_of([&] {
      if (release::verify_shipped_package(package, dir / "manifest.json") != true)
        throw std::runtime_error("verify failed");
    }));
    openssl.push_back(seconds_of([&] {
      run_tool("/usr/bin/openssl", {"dgst", "-sha256", package.string()});
    }));
  }
  const long rss_after = peak_rss_kib();
  std::printf("verify a %zu MiB shipped package (median of %d)\n", sizes.package / mib, sizes.runs);
  report("verify_shipped_package", sizes.package, median(ours));
  report("openssl dgst -sha256", sizes.package, median(openssl));
  std::printf("  speed vs openssl: %.2f; peak RSS %ld KiB before, %ld KiB after\n",
              median(openssl) / median(ours), rss_before, rss_after);
}

// The peak resident set measured from here on (Linux: clearing the high-water mark).
void reset_peak_rss() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

class Download {
 public:
  Download(const test::TempDir& dir, const std::filesystem::path& package,
           const std::string& digest)
      : m_dir(dir) {
    m_host.put("/p/zelq.ipk", test::read_file(package));
    m_host.put_signed("/bench/latest.json", test::manifest_json("1", "com.zelq.iptvplayer",
                                                                m_host.url("/p/zelq.ipk"), digest));
  }

  std::string url() const { return m_host.url("/p/zelq.ipk"); }

  // The program's own path: verified, streamed into a new file in a folder only this user can
  // enter (as the program's temporary folder is: staging refuses any other), then removed.
  void stage() const {
    const auto feed = release::feed_at(m_host.host(), "/bench/latest.json", "com.zelq.iptvplayer");
    boost::asio::io_context io;
    auto f = boost::asio::co_spawn(
        io,
        release::stage_package(
            m_client, feed,
            release::PackagePlace{
                .prefix = "staged-", .suffix = ".ipk", .folder = m_dir / "private"},
            [] { return result<release::StagedPackage>(std::unexpected(uncoded("offline"))); }),
        boost::asio::use_future);
    io.run();
    auto staged = f.get();
    if (!staged) throw std::runtime_error("stage_package failed: " + to_wire(staged.error()));
  }

 private:
  const test::TempDir& m_dir;
  test::ReleaseHost m_host;
  boost::asio::thread_pool m_pool{2};
  http::Client m_client{m_pool.get_executor()};
};

void bench_memory(const test::TempDir& dir, const Sizes& sizes) {
  std::printf("peak RSS while staging a package (the file system's cache aside)\n");
  for (const std::size_t size : sizes.staged) {
    const auto package = dir / ("memory-" + std::to_string(size / mib) + ".ipk");
    const std::string digest = write_random_file(package, size);
    Download download(dir, package, digest);
    download.stage();  // warm: the client's libraries loaded, the file in the cache
    reset_peak_rss();
    download.stage();
    std::printf("  %4zu MiB package: peak RSS %ld KiB\n", size / mib, peak_rss_kib());
    std::filesystem::remove(package);
  }
}

void bench_download(const test::TempDir& dir, const std::string& digest, const Sizes& sizes) {
  const Download download(dir, dir / "zelq-tv.ipk", digest);
  const std::string ca = (test::testbed_keys_dir() / "ca.pem").string();
  const std::string url = download.url();
  std::vector<double> ours, curl_null, curl_hash;
  for (int i = 0; i < sizes.runs; ++i) {
    ours.push_back(seconds_of([&] { download.stage(); }));
    curl_null.push_back(seconds_of([&] {
      run_tool("/usr/bin/curl", {"-s", "-f", "-o", "/dev/null", "--cacert", ca, url});
    }));
    curl_hash.push_back(seconds_of([&] {
      // pipefail: a failed download must fail the round, not time a hash of nothing.
      run_tool("/bin/bash",
               {"-o", "pipefail", "-c",
                "curl -s -f --cacert '" + ca + "' '" + url + "' | openssl dgst -sha256"});
    }));
  }
  std::printf("download, verify and write a %zu MiB package from loopback nginx (median of %d)\n",
              sizes.package / mib, sizes.runs);
  report("stage_package", sizes.package, median(ours));
  report("curl -o /dev/null", sizes.package, median(curl_null));
  report("curl | openssl dgst", sizes.package, median(curl_hash));
  std::printf("  speed vs curl -o /dev/null: %.2f; vs curl | openssl dgst: %.2f\n",
              median(curl_null) / median(ours), median(curl_hash) / median(ours));
}

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = arguments_of(argc, argv);
  if (!args.others.empty()) {
    std::fprintf(stderr, "usage: zelq-bench-feed [--smoke]\n");
    return 2;
  }
  const Sizes& sizes = args.smoke ? smoke : full;
  return run_benchmark([&] {
    test::TempDir dir;
    const std::string digest = write_random_file(dir / "zelq-tv.ipk", sizes.package);
    test::write_file(dir / "manifest.json",
                     R"({"appId":"com.zelq.iptvplayer","sha256":")" + digest + "\"}");
    if (!std::getenv("ZELQ_BENCH_DOWNLOAD_ONLY")) bench_verify(dir, sizes);
    bench_download(dir, digest, sizes);
    if (!std::getenv("ZELQ_BENCH_DOWNLOAD_ONLY")) bench_memory(dir, sizes);
  });
}
