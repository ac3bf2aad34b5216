// The installer's own update document, and the versions it names.
#include "app/updater/semver.hpp"
#include "app/updater/update_document.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelq::app::updater;
  const std::string_view text = zelq::fuzz::text_of(data, size);
  if (auto offer = parse_update_document(text, platform_key())) {
    if (!offer->url.starts_with("https://")) __builtin_trap();
    (void)package_file_name(offer->version_text);
  }
  // The same bytes as a version, compared both ways with the running one.
  if (auto version = parse_semver(text)) {
    const SemVer running = *parse_semver("0.3.0");
    if ((*version < running) == (*version > running) && !(*version == running)) __builtin_trap();
  }
  return 0;
}
