/*
 * Reads RFC 3339 text with Reader, a cursor that only moves forward and takes one field per call.
 * It also writes seconds back out as UTC text. parse_rfc3339() asks for the fields in order and
 * gives nullopt at the first one that does not match. Ranges are checked only once the whole text
 * has been read, and then the local time is moved by its offset to get UTC.
 */
#include "domain/rfc3339.hpp"

#include <cstdio>

namespace zelq {

namespace chrono = std::chrono;

namespace {

// Each call starts where the last one stopped, so the order of calls in parse_rfc3339() is the
// order of the fields in the text.
class Reader {
 public:
  explicit Reader(std::string_view text) : m_text(text) {}

  // The next `n` characters as a decimal number; nullopt unless all are digits.
  std::optional<int> digits(std::size_t n) {
    // Callers ask for at most four digits, so value stays within int; "0930" read with n = 4 gives
    // 930.
    int value = 0;
    for (std::size_t i = 0; i < n; ++i, ++m_at) {
      if (m_at >= m_text.size() || m_text[m_at] < '0' || m_text[m_at] > '9') return std::nullopt;
      value = value * 10 + (m_text[m_at] - '0');
    }
    return value;
  }

  // The next character when it is one of `chars` (consumed); else '\0'.
  char one_of(std::string_view chars) {
    if (m_at >= m_text.size() || chars.find(m_text[m_at]) == std::string_view::npos) return '\0';
    return m_text[m_at++];
  }

  // A fraction's digits as microseconds; digits beyond the sixth are read and dropped.
  std::optional<chrono::microseconds> fraction() {
    const std::size_t start = m_at;
    long long micros = 0;
    while (m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '9') {
      // Only the first six digits count: ".1234567" gives 123456, and ".5" gives 5, which the loop
      // below multiplies up to 500000 µs.
      if (m_at - start < 6) micros = micros * 10 + (m_text[m_at] - '0');
      ++m_at;
    }
    // A dot with no digit after it, as in "10:00:00.Z", is refused.
    if (m_at == start) return std::nullopt;
    for (std::size_t i = m_at - start; i < 6; ++i) micros *= 10;
    return chrono::microseconds(micros);
  }

  bool at_end() const { return m_at == m_text.size(); }

 private:
  std::string_view m_text;
  std::size_t m_at = 0;
};

}  // namespace

std::optional<Rfc3339Time> parse_rfc3339(std::string_view text) {
  Reader r(text);
  const auto year = r.digits(4);
  // one_of() returns '\0' when the expected separator is not there, so the ! test ends the parse.
  if (!year || !r.one_of("-")) return std::nullopt;
  const auto month = r.digits(2);
  if (!month || !r.one_of("-")) return std::nullopt;
  const auto day = r.digits(2);
  if (!day || !r.one_of("Tt ")) return std::nullopt;
  const auto hour = r.digits(2);
  if (!hour || !r.one_of(":")) return std::nullopt;
  const auto minute = r.digits(2);
  if (!minute || !r.one_of(":")) return std::nullopt;
  const auto second = r.digits(2);
  if (!second) return std::nullopt;
  chrono::microseconds fraction{0};
  if (r.one_of(".")) {
    const auto read = r.fraction();
    if (!read) return std::nullopt;
    fraction = *read;
  }
  chrono::minutes offset{0};
  // Without Z there must be a sign, two hour digits, a colon and two minute digits: "+05:30" gives
  // 330 minutes and "-05:30" gives -330.
  if (!r.one_of("Zz")) {
    const char sign = r.one_of("+-");
    if (sign == '\0') return std::nullopt;
    const auto offset_hours = r.digits(2);
    if (!offset_hours || !r.one_of(":")) return std::nullopt;
    const auto offset_minutes = r.digits(2);
    if (!offset_minutes || *offset_hours > 23 || *offset_minutes > 59) return std::nullopt;
    offset = chrono::hours(*offset_hours) + chrono::minutes(*offset_minutes);
    if (sign == '-') offset = -offset;
  }
  // Any text after the zone, even a trailing space, is refused.
  if (!r.at_end()) return std::nullopt;

  // Month and day are only converted here; a month of 13 or a day of 31 in April makes date.ok()
  // false just below.
  const chrono::year_month_day date{chrono::year(*year),
                                    chrono::month(static_cast<unsigned>(*month)),
                                    chrono::day(static_cast<unsigned>(*day))};
  // 60 is a leap second; it counts as the first second of the next minute.
  if (!date.ok() || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
  // Adding the seconds to sys_days lets 23:59:60 roll over to 00:00:00 of the next day.
  const chrono::sys_seconds local = chrono::sys_days(date) + chrono::hours(*hour)
                                    + chrono::minutes(*minute) + chrono::seconds(*second);
  // local is the wall-clock reading taken as if it were UTC, so subtracting the offset gives UTC:
  // 11:00:00+01:00 becomes 10:00:00Z. The fraction is added last, in microseconds.
  return Rfc3339Time(local - offset) + fraction;
}

std::string format_rfc3339(chrono::sys_seconds time) {
  // floor, not truncation, so for times before 1970 the part left over for the clock still falls
  // between 0 and 24 hours.
  const chrono::sys_days day = chrono::floor<chrono::days>(time);
  const chrono::year_month_day date(day);
  const chrono::hh_mm_ss clock(time - day);
  // A four-digit year gives 20 characters, which fits in the 32 with room for the terminator.
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

}  // namespace zelq
