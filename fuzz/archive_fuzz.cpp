// An update package (what libarchive reads) installed over an application folder in a folder of
// its own: whatever the bytes, nothing may appear outside it.
#include <filesystem>
#include <unistd.h>

#include "app/updater/archive_install.hpp"
#include "app/updater/link_check.hpp"
#include "config/identity.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path& sandbox() {
  static const fs::path dir = [] {
    // A few levels deep, so that an entry escaping upwards lands where it is seen.
    fs::path d =
        fs::temp_directory_path() / ("zelq-archive-fuzz-" + std::to_string(::getpid())) / "a" / "b";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path inside = sandbox() / "inside";
  fs::remove_all(inside);
  fs::create_directories(inside / "app/resources");
  std::FILE* program = std::fopen((inside / "app/zelq-tv-install").c_str(), "w");
  std::fclose(program);
  // The program's own folder, so that the package is unpacked at all.
  const std::string mark =
      "zelq-tv-install\nresources\n" + std::string(zelq::config::app_folder_mark);
  std::FILE* marked = std::fopen((inside / "app" / zelq::config::app_folder_mark).c_str(), "w");
  std::fwrite(mark.data(), 1, mark.size(), marked);
  std::fclose(marked);
  // The package is read from its file, as the updater downloads it; beside the sandbox's levels.
  const fs::path package = sandbox().parent_path().parent_path().parent_path()
                           / ("zelq-archive-fuzz-" + std::to_string(::getpid()) + ".tar.gz");
  std::FILE* file = std::fopen(package.c_str(), "w");
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  {
    // Its check found exactly these bytes.
    zelq::app::updater::VerifiedPackage verified(
        zelq::files::open(package, "rb"),
        zelq::crypto::blake2b512({reinterpret_cast<const char*>(data), size}));
    (void)zelq::app::updater::install_archive(verified, inside / "app", "zelq-tv-install",
                                              zelq::app_folder::check_listed);
  }
  fs::remove(package);
  // Only the application folder may be there, and nothing in it may lead out.
  for (const fs::path& level : {sandbox().parent_path().parent_path(), sandbox().parent_path()})
    if (std::distance(fs::directory_iterator(level), fs::directory_iterator()) != 1)
      __builtin_trap();
  for (const auto& entry : fs::directory_iterator(sandbox()))
    if (entry.path().filename() != "inside") __builtin_trap();
  for (const auto& entry : fs::directory_iterator(inside))
    if (entry.path().filename() != "app") __builtin_trap();
  if (zelq::app::updater::first_escaping_link(inside / "app")) __builtin_trap();
  return 0;
}
