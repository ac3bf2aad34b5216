// The text rules applied to tools' output: UTF-8 repair, Unicode trimming and cutting, failure
// details and the masking of secrets.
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
  (void)last_chars(text, parts[1].size());
  const std::vector<std::string> secrets = {std::string(parts[1]), std::string(parts[2])};
  (void)redact_with(text, secrets);
  return 0;
}
