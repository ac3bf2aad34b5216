// RFC 3339 date-times: the instant each names, and what is not one.
#include "domain/rfc3339.hpp"

#include <gtest/gtest.h>

namespace zelq {
namespace {

using namespace std::chrono;

Rfc3339Time at(int y, unsigned m, unsigned d, int hh, int mm, int ss, long long micros = 0) {
  return Rfc3339Time(sys_days(year(y) / month(m) / day(d)) + hours(hh) + minutes(mm) + seconds(ss))
         + microseconds(micros);
}

TEST(Rfc3339, NamesTheInstantWhateverTheSpelling) {
  struct Case {
    std::string_view text;
    Rfc3339Time instant;
  };
  const Case cases[] = {
      {"2026-12-01T10:00:00Z", at(2026, 12, 1, 10, 0, 0)},
      {"2026-12-01t10:00:00z", at(2026, 12, 1, 10, 0, 0)},
      {"2026-12-01 11:30:00+01:30", at(2026, 12, 1, 10, 0, 0)},
      {"2026-12-01T00:00:00-23:59", at(2026, 12, 1, 23, 59, 0)},
      {"2026-12-31T23:30:00-01:00", at(2027, 1, 1, 0, 30, 0)},
      {"2026-12-01T10:00:00.5Z", at(2026, 12, 1, 10, 0, 0, 500'000)},
      {"2026-12-01T10:00:00.1234567899Z", at(2026, 12, 1, 10, 0, 0, 123'456)},
      {"2016-12-31T23:59:60Z", at(2017, 1, 1, 0, 0, 0)},  // a leap second
      {"2024-02-29T00:00:00Z", at(2024, 2, 29, 0, 0, 0)},
      {"1970-01-01T00:00:00Z", Rfc3339Time{}},
  };
  for (const Case& c : cases) {
    const auto parsed = parse_rfc3339(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.instant) << c.text;
  }
  EXPECT_LT(*parse_rfc3339("2026-12-01T10:00:00Z"), *parse_rfc3339("2026-12-01T10:00:00.000001Z"));
}

TEST(Rfc3339, RefusesWhatIsNotADateTime) {
  for (std::string_view bad : {"",
                               "2026-12-01",
                               "2026-12-01T10:00:00",
                               "2026-12-01T10:00Z",
                               "26-12-01T10:00:00Z",
                               "2026/12/01T10:00:00Z",
                               "2026-12-01T10:00:00.Z",
                               "2026-12-01T10:00:00Z ",
                               " 2026-12-01T10:00:00Z",
                               "2026-12-01T10:00:00+0100",
                               "2026-12-01T10:00:00+01",
                               "2026-13-01T10:00:00Z",
                               "2026-00-01T10:00:00Z",
                               "2026-02-30T10:00:00Z",
                               "2025-02-29T10:00:00Z",
                               "2026-12-32T10:00:00Z",
                               "2026-12-01T24:00:00Z",
                               "2026-12-01T10:60:00Z",
                               "2026-12-01T10:00:61Z",
                               "2026-12-01T10:00:00+24:00",
                               "2026-12-01T10:00:00+01:60",
                               "2026-12-01X10:00:00Z",
                               "2026-12-01T10:00:00Z\n"}) {
    EXPECT_FALSE(parse_rfc3339(bad)) << bad;
  }
}

TEST(Rfc3339, WritesUtcToTheSecondAndReadsItBack) {
  const sys_seconds time = sys_days(year(2026) / 3 / 7) + hours(4) + minutes(5) + seconds(9);
  EXPECT_EQ(format_rfc3339(time), "2026-03-07T04:05:09Z");
  EXPECT_EQ(parse_rfc3339(format_rfc3339(time)), Rfc3339Time(time));
}

}  // namespace
}  // namespace zelq
