// What a Samsung television answers at /api/v2/ (outside bytes from the network), and the tool
// output that key material is masked in before it goes into the details for support.
#include "fuzz_input.hpp"
#include "infra/process/key_redaction.hpp"
#include "infra/tv_check/samsung_description.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zelq::fuzz::text_of(data, size);
  const auto mode = zelq::tv_check::read_developer_mode(text);
  if (mode && mode->on && mode->developer_ip.size() > 15) __builtin_trap();
  const std::string masked = zelq::redact_key_material(text);
  // Masking twice changes nothing more: a mask is never key material itself.
  if (zelq::redact_key_material(masked) != masked) __builtin_trap();
  return 0;
}
