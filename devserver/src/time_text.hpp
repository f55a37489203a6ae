#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaron {

// "2024-05-01T12:00:00.000Z" for milliseconds since 1970-01-01 UTC.
std::string iso_time(std::int64_t unix_ms);
// The instant of a UTC text "YYYY-MM-DDTHH:MM[:SS[.mmm]]Z"; nothing for any other text.
std::optional<std::int64_t> parse_iso_time(std::string_view text);

}  // namespace tessaron
