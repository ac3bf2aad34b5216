// A downloaded update package between its signature check and its install. The file is opened
// once: the check reads it through that handle, and the install reads it again through the same
// one, from the start, hashing what it gets. Only bytes that hash to what the check verified
// count: a package changed on disk in between, by anything that can write the file, is refused
// before any of it is put in place or run.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/updater/update_failure.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/os/files.hpp"
#include "infra/release/update_document.hpp"

namespace zelq::app::updater {

class VerifiedPackage {
 public:
  // `file` opened (else Storage), and checked against `offer`
  // (release::verify_update_package_file; else BadSignature, in its words).
  static std::expected<VerifiedPackage, UpdateFailure> open(const std::filesystem::path& file,
                                                            const release::UpdateOffer& offer,
                                                            std::string_view public_key_file,
                                                            std::string_view platform);

  // The open `file`, read again from its start, whose bytes must hash to `verified`.
  VerifiedPackage(files::FilePtr file, const crypto::Blake2b512Digest& verified);

  // The next piece of the file, empty at its end; valid until the next call. Fails as Storage,
  // in the system's words.
  std::expected<std::string_view, UpdateFailure> next();

  // Reads what is left, then tells whether everything read is what was verified. Nothing read
  // may be put in place or run before this has succeeded: a package changed after its check
  // is Changed (changed_after_check).
  std::expected<void, UpdateFailure> finish();

 private:
  files::FilePtr m_file;
  crypto::Blake2b512Digest m_verified;
  crypto::Blake2b512 m_hash;
  std::unique_ptr<char[]> m_buffer;
};

// What finish() says of a package that changed after its check.
inline constexpr std::string_view changed_after_check =
    "the update package changed after its signature was checked";

}  // namespace zelq::app::updater
