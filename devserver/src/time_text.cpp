/*
 * Converts between Unix milliseconds and UTC text; gmtime_r and timegm keep the local time zone
 * out of both directions.
 */
#include "time_text.hpp"

#include <ctime>
#include <cstdio>

namespace tessaron {

std::string iso_time(std::int64_t unix_ms) {
  std::int64_t seconds = unix_ms / 1000;
  int millis = static_cast<int>(unix_ms % 1000);
  // Division truncates toward zero, so times before 1970 leave a negative remainder. Borrowing a
  // second turns -1 into second -1 and 999 ms: 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    --seconds;
  }
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
  return text;
}

std::optional<std::int64_t> parse_iso_time(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0, used = 0;
  const std::string copy(text);
  // %n gives the characters consumed. Requiring 16 refuses short fields such as "2024-5-1T12:00"
  // and keeps the offset 16 below within the text.
  if (std::sscanf(copy.c_str(), "%4d-%2d-%2dT%2d:%2d%n", &year, &month, &day, &hour, &minute, &used) != 5 ||
      used != 16) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(16);
  if (rest.size() >= 3 && rest[0] == ':') {
    if (std::sscanf(copy.c_str() + 16, ":%2d%n", &second, &used) != 1 || used != 3) return std::nullopt;
    rest.remove_prefix(3);
    if (rest.size() >= 4 && rest[0] == '.') {
      if (std::sscanf(copy.c_str() + 19, ".%3d%n", &millis, &used) != 1 || used != 4) return std::nullopt;
      rest.remove_prefix(4);
    }
  }
  // Seconds and milliseconds have been cut off by now, so anything but a lone "Z" is excess text
  // or another zone.
  if (rest != "Z" || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
    return std::nullopt;
  }
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  const std::time_t seconds = timegm(&tm);
  std::tm back{};
  gmtime_r(&seconds, &back);
  // timegm carries impossible days over: 2023-02-31 becomes 3 March, and 3 differs from 31.
  if (back.tm_mday != day) return std::nullopt;  // 31 February and the like
  return static_cast<std::int64_t>(seconds) * 1000 + millis;
}

}  // namespace tessaron
