// A minisign key pair made by Debian's minisign CLI, and signatures made with it, for the
// self-updater's tests: releases are signed by the release kit, as a maker signs them; odd
// signatures (another trusted comment, the legacy form) by the minisign CLI.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zelq::test {

class MinisignKey {
 public:
  // Creates NAME.pub and NAME.key (no password) in `dir`. Throws when minisign fails.
  MinisignKey(std::filesystem::path dir, std::string name);

  std::filesystem::path pub_file() const { return m_dir / (m_name + ".pub"); }
  std::string pub() const;  // the .pub file's text

  // The .minisig text for `bytes`; with `trusted_comment` when given, and in the legacy form
  // (the bytes themselves signed, not their hash) with `legacy`.
  std::string sign(std::string_view bytes, std::string_view trusted_comment = {},
                   bool legacy = false) const;

  // The .minisig text for `bytes` stored under `file_name`, with minisign's own trusted comment
  // ("timestamp:<n>\tfile:<file_name>\thashed"), as the release kit signs a release.
  std::string sign_as(std::string_view bytes, std::string_view file_name) const;

 private:
  std::filesystem::path m_dir;
  std::string m_name;
};

// Standard Base64 with padding, as an update document carries a signature.
std::string base64(std::string_view bytes);

}  // namespace zelq::test
