// Replayed manifests: the signed "published" field, the newest accepted time per feed, and the
// order in which they are checked.
#include "infra/release/feed_freshness.hpp"

#include <gtest/gtest.h>

#include "infra/crypto/crypto.hpp"
#include "release_kit/ed25519_key.hpp"
#include "support/data_home.hpp"
#include "support/temp_dir.hpp"

namespace zelq::release {
namespace {

namespace fs = std::filesystem;
using Kind = FeedError::Kind;
using namespace std::chrono_literals;

ReleaseManifest published(std::optional<std::string> when) {
  ReleaseManifest m{"1", "app", "https://h/p", std::string(64, '0'), "", std::move(when)};
  return m;
}

TEST(FeedFreshness, OlderOrUndatedIsStaleOnceADateWasAccepted) {
  const auto t = parse_rfc3339("2026-05-01T10:00:00Z");
  struct Case {
    std::optional<Rfc3339Time> newest;
    std::optional<std::string> published;
    bool fresh;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},  // the feed has never given a date
      {std::nullopt, "2020-01-01T00:00:00Z", true},
      {t, "2026-05-01T10:00:00Z", true},       // the same manifest, fetched again
      {t, "2026-05-01T12:00:00+02:00", true},  // the same instant, spelt otherwise
      {t, "2026-05-01T10:00:00.000001Z", true},
      {t, "2026-05-01T09:59:59.999999Z", false},
      {t, "2026-05-01T11:00:00+01:01", false},
      {t, std::nullopt, false},  // the field dropped after it was given
  };
  for (const Case& c : cases) {
    const auto checked = check_fresh(published(c.published), c.newest);
    EXPECT_EQ(checked.has_value(), c.fresh) << c.published.value_or("(none)");
    if (!checked) {
      EXPECT_EQ(checked.error().kind, Kind::Stale);
    }
  }
}

TEST(FeedFreshness, RemembersTheNewestAcceptedInAFileOfItsOwn) {
  test::TempDir dir;
  const fs::path file = dir / "data/webos-feed.json";
  EXPECT_FALSE(newest_accepted(file));
  ASSERT_TRUE(remember_accepted(file, published(std::nullopt)));
  EXPECT_FALSE(fs::exists(file)) << "nothing to remember without the field";

  ASSERT_TRUE(accept_fresh(published("2026-05-01T10:00:00Z"), file));
  EXPECT_EQ(test::read_file(file), "{\n  \"published\": \"2026-05-01T10:00:00Z\"\n}");
  EXPECT_EQ(newest_accepted(file), parse_rfc3339("2026-05-01T10:00:00Z"));

  // An older one never moves the mark back, whoever asks.
  ASSERT_TRUE(remember_accepted(file, published("2026-04-01T10:00:00Z")));
  EXPECT_EQ(newest_accepted(file), parse_rfc3339("2026-05-01T10:00:00Z"));
  const auto stale = accept_fresh(published("2026-04-01T10:00:00Z"), file);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().kind, Kind::Stale);

  ASSERT_TRUE(accept_fresh(published("2026-06-01T10:00:00Z"), file));
  EXPECT_EQ(newest_accepted(file), parse_rfc3339("2026-06-01T10:00:00Z"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"webos-feed.json"}) << "no temporary file is left";

  // A file that cannot be read counts as none, and is written anew.
  for (std::string_view broken : {"", "{", R"({"published":"yesterday"})", R"({"published":1})"}) {
    test::write_file(file, broken);
    EXPECT_FALSE(newest_accepted(file)) << broken;
  }
  ASSERT_TRUE(accept_fresh(published("2026-01-01T00:00:00Z"), file));
  EXPECT_EQ(newest_accepted(file), parse_rfc3339("2026-01-01T00:00:00Z"));
}

// A mark is believed as far as the clock that wrote it (its file's time) plus the margin.
TEST(FeedFreshness, AMarkIsBelievedAsFarAsTheClockThatWroteIt) {
  test::TempDir dir;
  const fs::path file = dir / "webos-feed.json";
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  struct Case {
    std::string published;
    std::chrono::sys_seconds written;
    std::chrono::sys_seconds believed;
  };
  const Case cases[] = {
      {format_rfc3339(now - 24h), now, now - 24h},
      {format_rfc3339(now + 30min), now, now + 30min},  // a clock a little behind the maker's
      {"9999-12-31T23:59:59Z", now, now + mark_margin},
      {"9999-12-31T23:59:59Z", now - 48h, now - 48h + mark_margin},
      {format_rfc3339(now - 24h), now - 72h, now - 72h + mark_margin},  // a clock far behind
  };
  for (const Case& c : cases) {
    test::write_file(file, R"({"published":")" + c.published + R"("})");
    fs::last_write_time(file, std::chrono::file_clock::from_sys(c.written));
    EXPECT_EQ(newest_accepted(file), c.believed) << c.published;
  }
}

// A manifest dated in the far future, signed by mistake, locks nothing: a manifest published once
// the time this installer met it (plus the margin) has passed is taken again, and from then on
// anything older is refused as before.
TEST(FeedFreshness, AManifestFromTheFarFutureLocksTheFeedNoLongerThanTheMargin) {
  test::TempDir dir;
  const fs::path file = dir / "webos-feed.json";
  const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  const auto at = [](std::chrono::sys_seconds t) { return published(format_rfc3339(t)); };
  ASSERT_TRUE(accept_fresh(at(now - 72h), file));
  ASSERT_TRUE(accept_fresh(published("9999-12-31T23:59:59Z"), file));
  EXPECT_EQ(test::read_file(file), "{\n  \"published\": \"9999-12-31T23:59:59Z\"\n}");
  const auto replayed = accept_fresh(at(now - 72h), file);
  ASSERT_FALSE(replayed) << "the replay check holds meanwhile";
  EXPECT_EQ(replayed.error().kind, Kind::Stale);

  // Two hours later (as the mark's file says), the maker's correctly dated manifest.
  fs::last_write_time(file, std::chrono::file_clock::from_sys(now - 2h));
  const std::string current = format_rfc3339(now - 30min);
  ASSERT_TRUE(accept_fresh(published(current), file));
  EXPECT_EQ(test::read_file(file), "{\n  \"published\": \"" + current + "\"\n}");
  for (const auto older : {now - 72h, now - 31min}) {
    const auto stale = accept_fresh(at(older), file);
    ASSERT_FALSE(stale) << format_rfc3339(older);
    EXPECT_EQ(stale.error().kind, Kind::Stale);
  }
  EXPECT_TRUE(accept_fresh(at(now), file));
}

TEST(FeedFreshness, EachFeedHasItsFileBesideTheSavedTelevision) {
  test::TempDir home;
  test::DataHomeGuard guard(home.path());
  const fs::path data = test::data_folder(home.path());
  EXPECT_EQ(freshness_file(WEBOS_FEED), data / "webos-feed.json");
  EXPECT_EQ(freshness_file(SAMSUNG_FEED), data / "samsung-feed.json");
  EXPECT_EQ(freshness_file(feed_at("h", "/samsung/latest.json", "x")), data / "samsung-feed.json");
}

// "published" is part of the signed manifest: read only after the signature, and a value that is
// not an RFC 3339 time makes the manifest invalid.
TEST(FeedFreshness, PublishedIsReadFromTheSignedManifest) {
  const auto signer = release_kit::Ed25519Key::generate();
  ASSERT_TRUE(signer);
  const std::string key = crypto::hex_lower(signer->public_key());
  const auto manifest = [](std::string_view tail) {
    return R"({"version":"1","appId":"a","url":"https://h/p","sha256":"00")" + std::string(tail)
           + "}";
  };
  const auto parse = [&](const std::string& m) {
    return parse_signed_for(m, crypto::hex_lower(signer->sign(m)), key, "a");
  };
  const auto with = parse(manifest(R"(,"published":"2026-05-01T10:00:00Z")"));
  ASSERT_TRUE(with);
  EXPECT_EQ(with->published, "2026-05-01T10:00:00Z");
  const auto without = parse(manifest(""));
  ASSERT_TRUE(without);
  EXPECT_EQ(without->published, std::nullopt);
  for (std::string_view bad : {R"(,"published":null)", R"(,"published":"2026-05-01")",
                               R"(,"published":"2026-02-30T10:00:00Z")", R"(,"published":1)"}) {
    const auto result = parse(manifest(bad));
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error().kind, Kind::BadManifest) << bad;
  }
  const std::string m = manifest(R"(,"published":"not a time")");
  const auto unsigned_first = parse_signed_for(m, std::string(128, '0'), key, "a");
  ASSERT_FALSE(unsigned_first);
  EXPECT_EQ(unsigned_first.error().kind, Kind::BadSignature) << "the signature is checked first";
}

}  // namespace
}  // namespace zelq::release
