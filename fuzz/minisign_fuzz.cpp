// A minisign signature file and public-key file as an update document carries them, over some
// data; and the file name of a trusted comment.
#include "fuzz_input.hpp"
#include "infra/release/minisign.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = zelq::fuzz::parts_of(zelq::fuzz::text_of(data, size), 3);
  (void)zelq::release::minisign_verify(parts[2], parts[0], parts[1]);
  (void)zelq::release::signed_file_name(parts[0]);
  return 0;
}
