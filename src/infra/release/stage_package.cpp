#include "infra/release/stage_package.hpp"

#include "infra/os/files.hpp"

namespace zelq {

result<StagedPackage> PackagePlace::write(std::string_view bytes, std::string version,
                                          std::string source) const {
  if (file_name) {
    auto folder = OwnedPath::create(path, OwnedPath::Kind::Folder);
    if (!folder) return std::unexpected(fail(FailureCode::E_WORKSPACE));
    // A new file in a folder of our own: nothing planted there is followed. It goes with the
    // folder, also when writing it fails.
    const std::filesystem::path file = path / *file_name;
    if (!files::write_new(file, bytes)) return std::unexpected(fail(FailureCode::E_WORKSPACE));
    return StagedPackage{file, std::move(version), std::move(source), std::move(*folder)};
  }
  auto file = OwnedPath::create(path, OwnedPath::Kind::File);
  if (!file || !file->write(bytes)) return std::unexpected(fail(FailureCode::E_WORKSPACE));
  return StagedPackage{path, std::move(version), std::move(source), std::move(*file)};
}

boost::asio::awaitable<result<StagedPackage>> stage_package(const http::Client& client,
                                                            const update_feed::ReleaseFeed& feed,
                                                            PackagePlace place,
                                                            ShippedPackage shipped) {
  auto latest = co_await update_feed::fetch_latest_from(client, feed);
  if (latest) {
    co_return place.write(latest->package, std::move(latest->manifest.version), "server");
  }
  if (latest.error().unreachable()) co_return shipped();
  co_return std::unexpected(fail(FailureCode::E_FEED));  // the host answered, untrustworthy
}

}  // namespace zelq
