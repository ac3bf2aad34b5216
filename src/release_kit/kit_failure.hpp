// Why the release kit stopped: a kind that callers and tests branch on, and the sentence the kit
// prints, which names the file or argument it is about.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zelq::release_kit {

enum class KitFault {
  Refused,          // an argument or input a release must not be made with (a brand, version,
                    // URL, package or time the installer would not take)
  KeyUnreadable,    // a key file is missing, cannot be read, or is not a key of its kind
  NoPassphrase,     // a secret key is encrypted and no passphrase was given
  WrongPassphrase,  // the passphrase does not open the secret key
  KeyMismatch,      // a secret key is not the secret half of the public key beside it
  Exists,           // what would be written is there already (keys are never replaced; site
                    // files only with --force)
  WriteFailed,      // a file or folder cannot be written
  NotVerified,      // what was written does not verify as the installer verifies it
  System,           // the machine refused: random bytes, memory for scrypt, the crypto library
};

struct KitFailure {
  KitFault kind;
  std::string detail;

  bool operator==(const KitFailure&) const = default;
};

// The same failure, its sentence led by the file it is about.
inline KitFailure about(const std::filesystem::path& file, KitFailure failure) {
  failure.detail = file.string() + ": " + failure.detail;
  return failure;
}

// For `return` in the kit's functions: a failure of `kind` about `file`...
inline std::unexpected<KitFailure> failure_at(KitFault kind, const std::filesystem::path& file,
                                              std::string_view problem) {
  return std::unexpected(about(file, {kind, std::string(problem)}));
}

// ...and an input a release must not be made with.
inline std::unexpected<KitFailure> refused(std::string detail) {
  return std::unexpected(KitFailure{KitFault::Refused, std::move(detail)});
}

}  // namespace zelq::release_kit
