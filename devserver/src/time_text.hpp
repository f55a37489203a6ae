#pragma once
#include <cstdint>
#include <string>

namespace tessaron {

// "2024-05-01T12:00:00.000Z" for milliseconds since 1970-01-01 UTC.
std::string iso_time(std::int64_t unix_ms);

}  // namespace tessaron
