// UUIDs name temporary files and folders that nobody may guess: without the system's random source
// there is none, nothing weaker stands in, and what would have been named fails as a value.
#include "infra/os/uuid.hpp"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <openssl/rand.h>

#include "infra/os/leftovers.hpp"
#include "infra/os/session_workspace.hpp"
#include "infra/release/stage_package.hpp"

namespace zelq {
namespace {

namespace fs = std::filesystem;

TEST(Uuid, FreshVersionFourTexts) {
  const auto a = uuid_v4(), b = uuid_v4();
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(is_uuid_text(*a)) << *a;
  EXPECT_EQ((*a)[14], '4') << "version 4";
  EXPECT_NE((*a)[19] & 0xC, 0x4) << "RFC 4122 variant";
  EXPECT_NE(*a, *b);
}

// In a process of its own (the breakage cannot be undone): breaks OpenSSL's random source, then
// asks for a UUID and for two things named with one; true when each failed and nothing was made.
bool nothing_is_named_without_the_random_source() {
  // A folder of the test's own, named without a UUID: there will be none.
  std::string folder_template = (fs::temp_directory_path() / "zelq-uuid-XXXXXX").string();
  const fs::path folder = ::mkdtemp(folder_template.data());
  // OpenSSL makes its random generator when first asked; one it cannot find makes every request
  // for random bytes fail from then on.
  const bool broken =
      RAND_set_DRBG_type(nullptr, "NO-SUCH-GENERATOR", nullptr, nullptr, nullptr) == 1;
  const auto uuid = uuid_v4();
  const auto workspace = SessionWorkspace::in_dir(folder / "Sessions");
  const release::PackagePlace place{.prefix = "zelq-", .suffix = ".ipk", .folder = folder / "work"};
  const auto staged = place.create("1.0", "server");
  // What the two would have named: nothing in their folders.
  std::size_t left = 0;
  for (const char* made : {"Sessions", "work"}) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder / made, ec); !ec && it != fs::end(it);
         it.increment(ec))
      ++left;
  }
  fs::remove_all(folder);
  const bool ok = broken && !uuid && uuid.error() == "the system's random source failed"
                  && !workspace && !staged && staged.error() == fail(FailureCode::E_WORKSPACE)
                  && left == 0;
  if (!ok)
    std::fprintf(stderr, "failed: broken %d, uuid \"%s\", workspace %d, place %d, left %zu\n",
                 broken, uuid.value_or("").c_str(), workspace.has_value(), staged.has_value(),
                 left);
  std::fflush(stderr);
  return ok;
}

TEST(Uuid, WithoutTheRandomSourceThereIsNoneAndNothingIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(nothing_is_named_without_the_random_source() ? 0 : 1),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zelq
