// A minisign secret key file, as the release kit reads update.key. A key that reads at all must
// sign what the installer verifies.
#include "fuzz_input.hpp"
#include "infra/release/minisign.hpp"
#include "release_kit/minisign_secret_key.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelq;
  const std::string_view text = fuzz::text_of(data, size);
  (void)release_kit::MinisignSecretKey::is_encrypted(text);
  (void)release_kit::public_key_payload(text);
  // No passphrase: an encrypted key stops before scrypt, which would only spend time.
  auto key =
      release_kit::MinisignSecretKey::read(text, [] { return std::optional<std::string_view>(); });
  if (key) {
    const std::string signature = key->sign("data", "file");
    if (!release::minisign_verify("data", signature, key->public_key_file())) __builtin_trap();
  }
  return 0;
}
