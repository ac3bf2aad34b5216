/*
 * Makes and uses a minisign key pair in a given folder. The constructor has /usr/bin/minisign
 * generate a password-less pair; sign signs bytes by running the same tool; sign_as signs them
 * with the release kit's own reader and signer of that secret key file. base64 encodes bytes with
 * OpenSSL's block encoder.
 */
#include "support/minisign_key.hpp"

#include <stdexcept>
#include <vector>

#include <openssl/evp.h>

#include "release_kit/minisign_secret_key.hpp"
#include "support/child.hpp"
#include "support/temp_dir.hpp"

namespace zelq::test {

namespace {

void minisign(const std::vector<std::string>& args) {
  const auto r = run_child("/usr/bin/minisign", args, "");
  // Any non-zero exit throws with minisign's standard error.
  if (r.exit_code != 0) throw std::runtime_error("minisign failed: " + r.err);
}

}  // namespace

MinisignKey::MinisignKey(std::filesystem::path dir, std::string name)
    : m_dir(std::move(dir)), m_name(std::move(name)) {
  minisign({"-G", "-W", "-p", pub_file().string(), "-s", (m_dir / (m_name + ".key")).string()});
}

std::string MinisignKey::pub() const {
  return read_file(pub_file());
}

std::string MinisignKey::sign(std::string_view bytes, std::string_view trusted_comment,
                              bool legacy) const {
  // Every call writes and signs the same <name>-signed file, so the signature read back is the one
  // this call made.
  const auto message = m_dir / (m_name + "-signed");
  std::filesystem::remove(message);
  write_file(message, bytes);
  std::vector<std::string> args = {"-S", "-s", (m_dir / (m_name + ".key")).string(), "-m",
                                   message.string()};
  // An empty trusted comment passes no -t, leaving minisign's default; -l asks for its legacy
  // signature format.
  if (!trusted_comment.empty()) args.insert(args.end(), {"-t", std::string(trusted_comment)});
  if (legacy) args.push_back("-l");
  minisign(args);
  return read_file(message.string() + ".minisig");
}

std::string MinisignKey::sign_as(std::string_view bytes, std::string_view file_name) const {
  const auto key = release_kit::MinisignSecretKey::read(read_file(m_dir / (m_name + ".key")), {});
  // A key the release kit cannot read throws with the reader's detail, not an empty signature.
  if (!key) throw std::runtime_error("the release kit cannot read the key: " + key.error().detail);
  return key->sign(bytes, file_name);
}

std::string base64(std::string_view bytes) {
  // Four characters per started group of three bytes, plus one for the null that EVP_EncodeBlock
  // writes: 5 bytes give 4*((5+2)/3)+1 = 9.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  // Cut to the count the encoder returns, which leaves out the null; for 5 bytes that is 8.
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace zelq::test
