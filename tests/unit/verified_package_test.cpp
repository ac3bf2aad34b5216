// What the updater installs is read again through the handle its check read, and counts only when
// it is what the check verified: a file changed in between reads differently, and is refused.
#include "app/updater/verified_package.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"

namespace zelq::app::updater {
namespace {

namespace fs = std::filesystem;

class VerifiedPackageTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  fs::path file = dir / "zelq-update.part";
  // Larger than one piece, and not a whole number of them.
  std::string bytes = std::string(3 << 20, 'p') + "the end";

  // The package as its check left it: open, read to its end, these bytes verified.
  VerifiedPackage checked() {
    test::write_file(file, bytes);
    files::FilePtr in = files::open(file, "rb");
    EXPECT_TRUE(in);
    while (std::fgetc(in.get()) != EOF) {
    }
    return VerifiedPackage(std::move(in), crypto::blake2b512(bytes));
  }

  static std::expected<std::string, UpdateFailure> read_all(VerifiedPackage& package) {
    std::string read;
    for (;;) {
      auto piece = package.next();
      if (!piece) return std::unexpected(piece.error());
      if (piece->empty()) return read;
      read += *piece;
    }
  }
};

TEST_F(VerifiedPackageTest, TheVerifiedBytesAreReadAgainFromTheStart) {
  VerifiedPackage package = checked();
  EXPECT_EQ(read_all(package), bytes);
  EXPECT_TRUE(package.finish());
}

// Changed in place (the same file, so the handle reads the new bytes) after the check: refused,
// whether the reader got to the change or finish() reads the rest itself.
TEST_F(VerifiedPackageTest, AFileChangedAfterItsCheckIsRefused) {
  const std::expected<void, UpdateFailure> changed_after_its_check =
      std::unexpected(update_failure(UpdateFault::Changed, std::string(changed_after_check)));
  std::string flipped_last = bytes;
  flipped_last.back() ^= 1;
  for (const std::string& changed : {flipped_last, bytes + "more", bytes.substr(0, 100)}) {
    SCOPED_TRACE(changed.size());
    VerifiedPackage package = checked();
    test::write_file(file, changed);
    EXPECT_EQ(package.finish(), changed_after_its_check);

    VerifiedPackage read_through = checked();
    test::write_file(file, changed);
    EXPECT_EQ(read_all(read_through), changed) << "the same handle reads the change";
    EXPECT_EQ(read_through.finish(), changed_after_its_check);
  }
}

}  // namespace
}  // namespace zelq::app::updater
