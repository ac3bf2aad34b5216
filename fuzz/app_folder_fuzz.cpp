// A folder's mark and its entries' names, as an installed folder or an update package has them,
// and an Info.plist: whatever the text, a verdict and no crash.
#include <string>
#include <vector>

#include "config/identity.hpp"
#include "fuzz_input.hpp"
#include "infra/os/app_folder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelq;
  const auto parts = fuzz::parts_of(fuzz::text_of(data, size), 2);
  std::vector<std::string> entries;
  for (std::string_view rest = parts[1]; !rest.empty();) {
    const std::size_t lf = rest.find('\n');
    entries.emplace_back(rest.substr(0, lf));
    rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
  }
  const bool installed =
      app_folder::judge_listed(parts[0], entries, app_folder::Role::Installed).has_value();
  const bool package =
      app_folder::judge_listed(parts[0], entries, app_folder::Role::Package).has_value();
  if (package && !installed) __builtin_trap();  // a package's rule is the stricter one
  (void)app_folder::plist_names_bundle(parts[0], config::bundle_id);
  return 0;
}
