// The text rules applied to tools' output: UTF-8 repair, Unicode trimming and cutting, failure
// details, the masking of secrets, and escaping for a terminal.
#include "domain/failure.hpp"
#include "domain/text.hpp"
#include "fuzz_input.hpp"
#include "infra/process/redaction.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelq;
  const auto parts = fuzz::parts_of(fuzz::text_of(data, size), 3);
  const std::string text = lossy_utf8(parts[0]);
  if (!is_valid_utf8(text)) __builtin_trap();
  const std::string detail = failure_detail(text);
  if (!is_valid_utf8(detail) || last_chars(detail, max_detail_chars + 1) != detail)
    __builtin_trap();
  // What a terminal is shown holds no control character at all.
  const std::string shown = escape_controls(parts[0]);
  if (!is_valid_utf8(shown)) __builtin_trap();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const auto b = static_cast<unsigned char>(shown[i]);
    const auto next = i + 1 < shown.size() ? static_cast<unsigned char>(shown[i + 1]) : 0;
    if (b < 0x20 || b == 0x7F || (b == 0xC2 && next >= 0x80 && next <= 0x9F)) __builtin_trap();
  }
  (void)last_chars(text, parts[1].size());
  const std::vector<std::string> secrets = {std::string(parts[1]), std::string(parts[2])};
  (void)redact_with(text, secrets);
  return 0;
}
