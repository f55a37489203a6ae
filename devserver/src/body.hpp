#pragma once
// Readers for the members of a JSON request body. Each refuses a bad value
// with 400 and a sentence that names the member, so that a handler reads its
// body in a few lines and every resource refuses alike:
//
//   const BodyReader body(ctx.body());
//   const auto subject = body.text({"subject", 120});
//   const auto status = body.one_of("status", ticket_states);
//   const auto record = body.id("recordId");
//   const auto task = body.uuid("id", "Name the task by its id.", "The id must be a UUID.");
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api_types.hpp"

namespace tessaron {

// The one trim rule: spaces, tabs and line breaks at both ends go.
std::string trimmed(std::string_view text);
// Characters (UTF-8 code points), the unit of every length limit.
std::size_t character_count(std::string_view text);

struct TextField {
  std::string_view name;          // the member
  std::size_t max_characters;
  std::string_view missing = {};   // the sentence for an absent or blank one; default "Enter the NAME."
  std::string_view too_long = {};  // the sentence for an overlong one; default "The NAME is too long."
  bool trim = true;                // false keeps every character (passwords)
};

class BodyReader {
 public:
  explicit BodyReader(const json& body) : body_(body) {}

  // A text that must be there and not blank.
  std::string text(const TextField& field) const;
  // A text that may be absent or null; blank counts as absent.
  std::optional<std::string> optional_text(const TextField& field) const;
  // A text that is one of `choices`, exactly.
  std::string one_of(std::string_view name, std::span<const std::string_view> choices) const;
  std::optional<std::string> optional_one_of(std::string_view name, std::span<const std::string_view> choices) const;
  // A row id: a whole number from 1, or a text of its digits. `refusal` replaces the default sentence.
  std::int64_t id(std::string_view name, std::string_view refusal = {}) const;
  // A UUID in its 8-4-4-4-12 hexadecimal form, either case; `missing` and
  // `malformed` are the sentences for an absent or blank one and for any other text.
  std::string uuid(std::string_view name, std::string_view missing, std::string_view malformed) const;
  // A whole number from `min` to `max`; 1.0, "1" and numbers beyond 64 bits are refused.
  std::int64_t whole_number(std::string_view name, std::int64_t min, std::int64_t max) const;
  std::optional<std::int64_t> optional_whole_number(std::string_view name, std::int64_t min, std::int64_t max) const;
  // true or false; absent or null is `otherwise`, anything else is refused.
  bool flag(std::string_view name, bool otherwise) const;

 private:
  // The member, or nothing when it is absent or null.
  const json* member(std::string_view name) const;

  const json& body_;
};

}  // namespace tessaron
