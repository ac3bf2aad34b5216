#include "app/updater/verified_package.hpp"

#include <cerrno>
#include <system_error>

namespace zelq::app::updater {

namespace {
// 1 MiB: large enough for full hashing speed, small enough to stay in cache.
constexpr std::size_t piece_size = std::size_t{1} << 20;

// The file cannot be opened or read, as errno says.
UpdateFailure unreadable() {
  return update_failure(UpdateFault::Storage,
                        "the update cannot be read: " + std::generic_category().message(errno));
}

}  // namespace

std::expected<VerifiedPackage, UpdateFailure> VerifiedPackage::open(
    const std::filesystem::path& file, const release::UpdateOffer& offer,
    std::string_view public_key_file, std::string_view platform) {
  files::FilePtr in = files::open(file, "rb");
  if (!in) return std::unexpected(unreadable());
  auto verified = release::verify_update_package_file(in.get(), offer, public_key_file, platform);
  if (!verified)
    return std::unexpected(update_failure(UpdateFault::BadSignature, std::move(verified.error())));
  return VerifiedPackage(std::move(in), *verified);
}

VerifiedPackage::VerifiedPackage(files::FilePtr file, const crypto::Blake2b512Digest& verified)
    : m_file(std::move(file)),
      m_verified(verified),
      m_buffer(std::make_unique_for_overwrite<char[]>(piece_size)) {
  // A file that cannot go back to its start reads on from where it is, and cannot match.
  std::rewind(m_file.get());
}

std::expected<std::string_view, UpdateFailure> VerifiedPackage::next() {
  const std::size_t n = std::fread(m_buffer.get(), 1, piece_size, m_file.get());
  if (n == 0 && std::ferror(m_file.get()) != 0) return std::unexpected(unreadable());
  const std::string_view piece(m_buffer.get(), n);
  m_hash.update(piece);
  return piece;
}

std::expected<void, UpdateFailure> VerifiedPackage::finish() {
  for (;;) {
    auto piece = next();
    if (!piece) return std::unexpected(std::move(piece.error()));
    if (piece->empty()) break;
  }
  if (m_hash.finish() != m_verified)
    return std::unexpected(update_failure(UpdateFault::Changed, std::string(changed_after_check)));
  return {};
}

}  // namespace zelq::app::updater
