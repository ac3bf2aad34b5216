// Package verification and download speed, side by side with the standard tools in one run:
//  - payload::verify on a 256 MiB shipped package vs `openssl dgst -sha256`, with the
//    process's peak RSS before and after (it must not grow with the file);
//  - fetch_latest_from (manifest, signature, package, digest) of a 256 MiB package from the
//    loopback nginx vs `curl -o /dev/null` on the same URL, and vs `curl | openssl dgst`,
//    which like us both downloads and hashes.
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

#include "infra/release/crypto.hpp"
#include "infra/release/payload.hpp"
#include "infra/release/update_feed.hpp"
#include "measure.hpp"
#include "support/child.hpp"
#include "support/release_host.hpp"

namespace {

using namespace zelq;
using namespace zelq::bench;
constexpr std::size_t file_size = std::size_t{256} << 20;
constexpr int runs = 5;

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

void report(const char* name, double seconds) {
  const double mib = static_cast<double>(file_size) / (1 << 20);
  std::printf("  %-26s %7.3f s  %6.0f MiB/s\n", name, seconds, mib / seconds);
}

void bench_verify(const test::TempDir& dir) {
  const auto package = dir / "zelq-tv.ipk";
  run_tool("/usr/bin/openssl", {"dgst", "-sha256", package.string()});  // warm the page cache
  std::vector<double> ours, openssl;
  const long rss_before = peak_rss_kib();
  for (int i = 0; i < runs; ++i) {
    ours.push_back(seconds_of([&] {
      if (payload::verify(package, dir / "manifest.json") != true)
        throw std::runtime_error("verify failed");
    }));
    openssl.push_back(seconds_of([&] {
      run_tool("/usr/bin/openssl", {"dgst", "-sha256", package.string()});
    }));
  }
  const long rss_after = peak_rss_kib();
  std::printf("verify a 256 MiB shipped package (median of %d)\n", runs);
  report("payload::verify", median(ours));
  report("openssl dgst -sha256", median(openssl));
  std::printf("  speed vs openssl: %.2f; peak RSS %ld KiB before, %ld KiB after\n",
              median(openssl) / median(ours), rss_before, rss_after);
}

void bench_download(const test::TempDir& dir, const std::string& digest) {
  test::ReleaseHost host;
  host.put("/p/zelq.ipk", test::read_file(dir / "zelq-tv.ipk"));
  host.put_signed("/bench/latest.json",
                  test::manifest_json("1", "com.zelq.iptvplayer", host.url("/p/zelq.ipk"), digest));
  const auto feed = update_feed::feed_at(host.host(), "/bench/latest.json", "com.zelq.iptvplayer");
  const std::string ca = (test::testbed_keys_dir() / "ca.pem").string();
  const std::string url = host.url("/p/zelq.ipk");
  boost::asio::thread_pool pool(2);
  const http::Client client(pool.get_executor());

  std::vector<double> ours, curl_null, curl_hash;
  for (int i = 0; i < runs; ++i) {
    ours.push_back(seconds_of([&] {
      boost::asio::io_context io;
      auto f = boost::asio::co_spawn(io, update_feed::fetch_latest_from(client, feed),
                                     boost::asio::use_future);
      io.run();
      if (!f.get()) throw std::runtime_error("fetch_latest_from failed");
    }));
    curl_null.push_back(seconds_of([&] {
      run_tool("/usr/bin/curl", {"-s", "-f", "-o", "/dev/null", "--cacert", ca, url});
    }));
    curl_hash.push_back(seconds_of([&] {
      run_tool("/bin/sh",
               {"-c", "curl -s -f --cacert '" + ca + "' '" + url + "' | openssl dgst -sha256"});
    }));
  }
  std::printf("download and verify a 256 MiB package from loopback nginx (median of %d)\n", runs);
  report("fetch_latest_from", median(ours));
  report("curl -o /dev/null", median(curl_null));
  report("curl | openssl dgst", median(curl_hash));
  std::printf("  speed vs curl -o /dev/null: %.2f; vs curl | openssl dgst: %.2f\n",
              median(curl_null) / median(ours), median(curl_hash) / median(ours));
}

}  // namespace

int main() {
  try {
    test::TempDir dir;
    const std::string digest = write_random_file(dir / "zelq-tv.ipk", file_size);
    test::write_file(dir / "manifest.json",
                     R"({"appId":"com.zelq.iptvplayer","sha256":")" + digest + "\"}");
    bench_verify(dir);
    bench_download(dir, digest);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
