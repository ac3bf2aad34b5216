// The installer's own update document, and the versions it names.
#include "domain/rfc3339.hpp"
#include "fuzz_input.hpp"
#include "infra/release/semver.hpp"
#include "infra/release/update_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelq::release;
  const std::string_view text = zelq::fuzz::text_of(data, size);
  if (auto offer = parse_update_document(text, platform_key())) {
    if (!offer->url.starts_with("https://")) __builtin_trap();
    (void)package_file_name(offer->version_text);
  }
  // The same bytes as a date-time (pub_date, a feed's "published"): what is read is written back
  // to the same second.
  if (const auto time = zelq::parse_rfc3339(text)) {
    const auto second = std::chrono::floor<std::chrono::seconds>(*time);
    const std::chrono::sys_days last_year = std::chrono::year(9999) / 1 / 1;
    if (second.time_since_epoch().count() >= 0 && second < last_year
        && zelq::parse_rfc3339(zelq::format_rfc3339(second)) != zelq::Rfc3339Time(second))
      __builtin_trap();
  }
  // The same bytes as a version, compared both ways with the running one.
  if (auto version = parse_semver(text)) {
    const SemVer running = *parse_semver("0.3.0");
    if ((*version < running) == (*version > running) && !(*version == running)) __builtin_trap();
  }
  return 0;
}
