// Windows: the update is the downloaded setup program, written anew where it runs
// (updater_platform_windows.cpp). It is read whole through the handle it was verified with, and
// taken only when those are the bytes that were verified.
#include "app/updater/self_updater.hpp"
#include "app/updater/setup_program_windows.hpp"

namespace zelq::app::updater {

std::expected<void, UpdateFailure> install_package(VerifiedPackage& package,
                                                   const SelfUpdaterSettings&) {
  std::string bytes;
  for (;;) {
    auto piece = package.next();
    if (!piece) return std::unexpected(std::move(piece.error()));
    if (piece->empty()) break;
    bytes.append(*piece);
  }
  if (auto same = package.finish(); !same) return same;
  return run_setup_program(bytes);
}

}  // namespace zelq::app::updater
