// What the Samsung tool prints: the discovery document, and the lines and output texts the
// install turns into stages and failures.
#include "domain/text.hpp"
#include "fuzz_input.hpp"
#include "infra/samsung/discovery.hpp"
#include "infra/samsung/install.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelq::samsung;
  const std::string_view text = zelq::fuzz::text_of(data, size);
  (void)parse_scan(text);
  const std::string output = zelq::lossy_utf8(text);  // as the runner hands it over
  (void)stage_of(zelq::trim_unicode(output));
  (void)to_wire(fail(classify(output), last_error(output)));
  (void)valid_ip(output);
  return 0;
}
