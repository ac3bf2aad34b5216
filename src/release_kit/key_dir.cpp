#include "release_kit/key_dir.hpp"

#include <openssl/crypto.h>

#include "domain/text.hpp"
#include "infra/crypto/crypto.hpp"
#include "infra/os/atomic_file.hpp"
#include "infra/os/files.hpp"
#include "infra/os/private_dir.hpp"
#include "release_kit/key_files.hpp"

namespace zelq::release_kit {

namespace fs = std::filesystem;

namespace {

std::string named(const fs::path& file, std::string_view problem) {
  return file.string() + ": " + std::string(problem);
}

std::expected<std::string, KitFailure> read(const fs::path& file) {
  auto text = files::read_all(file);
  if (!text) return failure_at(KitFault::KeyUnreadable, file, text.error());
  return std::move(*text);
}

void warn_if_loose(const fs::path& file, const Warn& warn) {
  if (const auto access = loose_access(file); access && warn) {
    warn(named(file,
               "others can read this secret key (" + *access + "); chmod 600 " + file.string()));
  }
}

std::string public_hex(const Ed25519Key& key) {
  return crypto::hex_lower(key.public_key());
}

}  // namespace

std::expected<void, KitFailure> make_keys(const KeyDir& keys,
                                          std::optional<std::string_view> passphrase,
                                          ScryptLimits limits) {
  std::error_code ec;
  if (fs::exists(keys.dir, ec) && !(fs::is_directory(keys.dir, ec) && fs::is_empty(keys.dir, ec)))
    return failure_at(KitFault::Exists, keys.dir,
                      "exists and is not an empty folder; keys are never replaced (choose a new "
                      "folder)");
  if (const auto made = create_private_dir(keys.dir, IfExists::MakePrivate))
    return failure_at(KitFault::WriteFailed, keys.dir, made.message());

  const auto system = [](std::string detail) {
    return std::unexpected(KitFailure{KitFault::System, std::move(detail)});
  };
  auto feed = Ed25519Key::generate();
  if (!feed) return system(feed.error());
  auto update = MinisignSecretKey::generate();
  if (!update) return system(update.error());
  auto update_text = update->file_text(passphrase, limits);
  if (!update_text) return system(update_text.error());
  auto feed_text = passphrase ? feed->to_encrypted_pem(*passphrase) : feed->to_pem();
  if (!feed_text) return system(feed_text.error());

  struct File {
    fs::path path;
    std::string text;
    files::Access access;
  };
  const File written[] = {
      {keys.feed_key(), std::move(*feed_text), files::Access::Owner},
      {keys.feed_pub(), public_hex(*feed) + "\n", files::Access::Everyone},
      {keys.update_key(), std::move(*update_text), files::Access::Owner},
      {keys.update_pub(), update->public_key_file(), files::Access::Everyone},
  };
  for (const File& f : written) {
    if (auto done = files::replace_file(f.path, f.text, f.access); !done) {
      for (const File& g : written) fs::remove(g.path, ec);
      return failure_at(KitFault::WriteFailed, f.path, done.error());
    }
  }
  return {};
}

std::expected<std::string, KitFailure> load_feed_pub(const KeyDir& keys) {
  auto text = read(keys.feed_pub());
  if (!text) return text;
  const std::string valid = lossy_utf8(std::move(*text));
  const auto key = crypto::hex_decode(trim_unicode(valid));
  if (!key || key->size() != 32)
    return failure_at(KitFault::KeyUnreadable, keys.feed_pub(), "not a public key (64 hex digits)");
  return crypto::hex_lower(*key);
}

std::expected<Ed25519Key, KitFailure> load_feed_key(const KeyDir& keys,
                                                    const PassphraseSource& passphrase,
                                                    const Warn& warn) {
  auto pem = read(keys.feed_key());
  if (!pem) return std::unexpected(pem.error());
  warn_if_loose(keys.feed_key(), warn);
  auto key = Ed25519Key::from_pem(*pem, passphrase);
  OPENSSL_cleanse(pem->data(), pem->size());
  if (!key) return std::unexpected(about(keys.feed_key(), key.error()));
  auto pub = load_feed_pub(keys);
  if (!pub) return std::unexpected(pub.error());
  if (public_hex(*key) != *pub)
    return failure_at(KitFault::KeyMismatch, keys.feed_key(), "is not the secret half of feed.pub");
  return key;
}

std::expected<std::string, KitFailure> load_update_pub(const KeyDir& keys) {
  auto text = read(keys.update_pub());
  if (!text) return text;
  if (!public_key_payload(*text))
    return failure_at(KitFault::KeyUnreadable, keys.update_pub(), "not a minisign public key file");
  return text;
}

std::expected<MinisignSecretKey, KitFailure> load_update_key(const KeyDir& keys,
                                                             const PassphraseSource& passphrase,
                                                             const Warn& warn) {
  auto text = read(keys.update_key());
  if (!text) return std::unexpected(text.error());
  warn_if_loose(keys.update_key(), warn);
  auto key = MinisignSecretKey::read(*text, passphrase);
  OPENSSL_cleanse(text->data(), text->size());
  if (!key) return std::unexpected(about(keys.update_key(), key.error()));
  auto pub = load_update_pub(keys);
  if (!pub) return std::unexpected(pub.error());
  if (public_key_payload(key->public_key_file()) != public_key_payload(*pub))
    return failure_at(KitFault::KeyMismatch, keys.update_key(),
                      "is not the secret half of update.pub");
  return key;
}

std::expected<std::string, KitFailure> build_settings(const KeyDir& keys) {
  auto feed = load_feed_pub(keys);
  if (!feed) return feed;
  auto update = load_update_pub(keys);
  if (!update) return update;
  return "-DZELQ_FEED_VERIFY_KEY=" + *feed
         + " -DZELQ_UPDATER_PUBKEY=" + crypto::base64_encode(*update);
}

}  // namespace zelq::release_kit
