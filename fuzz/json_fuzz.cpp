// The strict JSON reader: every document the program reads from outside goes through it.
#include "fuzz_input.hpp"
#include "infra/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zelq::fuzz::text_of(data, size);
  if (auto doc = zelq::json::parse(text)) {
    // What was read is written back as the program writes it, and reads the same.
    const std::string compact = zelq::json::dump_compact(doc->value);
    auto again = zelq::json::parse(compact);
    if (!again || again->value != doc->value) __builtin_trap();
    (void)zelq::json::dump_pretty(doc->value);
    (void)zelq::json::string_member(doc->value, "ip");
  }
  (void)zelq::json::parse_unique(text);
  return 0;
}
