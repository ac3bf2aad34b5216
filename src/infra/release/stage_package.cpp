/*
 * Creates a package's place on disk and fills it from the release feed, or falls back to the
 * shipped copy. PackagePlace::create picks a private folder and creates a new file there,
 * optionally inside its own folder. StagedPackage::write buffers pieces and writes them through
 * owned_file, and flush must follow the last piece. stage_package fetches the manifest, downloads
 * into the new place, and returns the download, E_FEED, E_WORKSPACE, or shipped().
 */
#include "infra/release/stage_package.hpp"

#include <memory>

#include "infra/os/private_dir.hpp"
#include "infra/os/uuid.hpp"

namespace zelq::release {

namespace {
// 1 MiB: the buffer size at which pending pieces are written out.
constexpr std::size_t write_size = std::size_t{1} << 20;
}

bool StagedPackage::write(std::string_view piece) {
  // Reserving once up front keeps appends from reallocating. clear() in flush keeps that capacity.
  if (pending.capacity() < write_size) pending.reserve(write_size);
  pending.append(piece);
  // The write happens only once the buffer reaches 1 MiB. A piece larger than that is appended
  // whole and written in one go.
  return pending.size() < write_size || flush();
}

bool StagedPackage::flush() {
  // Without an owned file this reports false. The buffer is cleared whether or not the write
  // succeeded.
  const bool ok = owned_file && owned_file->write(pending).has_value();
  pending.clear();
  return ok;
}

namespace {

// `folder`, taken, or this user's own temporary folder.
std::optional<std::filesystem::path> folder_of(const PackagePlace& place) {
  if (place.folder) {
    // A truthy result from take_private_dir means the folder was not taken, which gives nullopt.
    if (take_private_dir(*place.folder)) return std::nullopt;
    return *place.folder;
  }
  auto taken = take_private_temp_dir();
  if (!taken) return std::nullopt;
  return std::move(*taken);
}

}  // namespace

result<StagedPackage> PackagePlace::create(std::string version, std::string source) const {
  const auto in = folder_of(*this);
  const auto uuid = uuid_v4();
  // Both the folder and the UUID are computed before either is checked, and either one failing is
  // reported as E_WORKSPACE.
  if (!in || !uuid) return std::unexpected(fail(FailureCode::E_WORKSPACE));
  const std::filesystem::path path = *in / (std::string(prefix) + *uuid + std::string(suffix));
  StagedPackage staged;
  staged.file = path;
  staged.version = std::move(version);
  staged.source = std::move(source);
  // With a file name, the UUID-named path becomes a folder of its own and the file is created
  // inside it.
  if (file_name) {
    auto folder = OwnedPath::create(path, OwnedPath::Kind::Folder);
    if (!folder) return std::unexpected(fail(FailureCode::E_WORKSPACE));
    staged.folder.emplace(std::move(*folder));
    staged.file = path / *file_name;
  }
  auto file = OwnedPath::create(staged.file, OwnedPath::Kind::File);
  if (!file) return std::unexpected(fail(FailureCode::E_WORKSPACE));
  staged.owned_file.emplace(std::move(*file));
  return staged;
}

boost::asio::awaitable<result<StagedPackage>> stage_package(const http::Client& client,
                                                            const release::ReleaseFeed& feed,
                                                            PackagePlace place,
                                                            ShippedPackage shipped,
                                                            http::ProgressListener progress) {
  auto manifest = co_await release::fetch_manifest_from(client, feed);
  if (!manifest) {
    // Only an unreachable host falls back to the shipped copy; any other failure yields E_FEED.
    if (manifest.error().unreachable()) co_return shipped();
    co_return std::unexpected(fail(FailureCode::E_FEED));  // the host answered, untrustworthy
  }
  {
    auto staged = place.create(manifest->version, "server");
    if (!staged) co_return staged;
    // Written on the transfer's thread; looked at here only after the transfer has ended.
    auto written = std::make_shared<bool>(true);
    http::BodySink into_file = [target = &*staged, written](std::string_view piece) {
      // The sink returns the write's result, and the flag keeps it for the check made after the
      // transfer.
      return *written = target->write(piece);
    };
    auto downloaded = co_await release::download_package(client, *manifest, std::move(into_file),
                                                         std::move(progress));
    // A local write or final flush failure outranks the download's own result. flush is tried only
    // when every write reported success.
    if (!*written || !staged->flush()) co_return std::unexpected(fail(FailureCode::E_WORKSPACE));
    if (downloaded) co_return staged;
    if (!downloaded.error().unreachable())
      co_return std::unexpected(fail(FailureCode::E_FEED));  // the digest did not match
  }  // what was written is removed before the shipped copy takes its place
  // Reached only when the download could not reach the host.
  co_return shipped();
}

}  // namespace zelq::release
