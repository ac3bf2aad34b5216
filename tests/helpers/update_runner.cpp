// Runs the self-updater once, as the program does at start-up, over an installed folder:
//   zelq-update-runner DOCUMENT_URL PUBLIC_KEY_FILE APP_DIR
// with the running version 0.3.0 and the program "zelq-tv-install". For tests that end it
// mid-way from outside. Prints "installed" or the failure; exits 0 or 1.
#include <cstdio>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>

#include "app/updater/self_updater.hpp"
#include "support/temp_dir.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zelq-update-runner DOCUMENT_URL PUBLIC_KEY_FILE APP_DIR\n");
    return 2;
  }
  namespace asio = boost::asio;
  using zelq::app::updater::SelfUpdater;
  asio::thread_pool pool(2);
  SelfUpdater updater({.document_url = argv[1],
                       .public_key_file = zelq::test::read_file(argv[2]),
                       .current_version = "0.3.0",
                       .app_dir = argv[3],
                       .executable = "zelq-tv-install"},
                      zelq::http::Client(pool.get_executor()));
  asio::io_context io;
  auto result =
      asio::co_spawn(io, updater.download_and_install([](const auto&) {}), asio::use_future);
  io.run();
  const auto installed = result.get();
  std::printf("%s\n", installed ? "installed" : installed.error().message().c_str());
  return installed ? 0 : 1;
}
