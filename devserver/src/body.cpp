/*
 * Reads typed values out of a JSON body and throws a 400 through bad_request when one does not
 * fit. Each reader starts at member(), which treats null like an absent member. The optional
 * readers return nothing for that case and throw for a bad value; text, one_of and whole_number
 * build on them and refuse the empty result too. Because the refusing helpers do not return, the
 * code after them can rely on a value being there.
 */
#include "body.hpp"

#include <algorithm>
#include <cctype>

namespace tessaron {
namespace {

constexpr std::string_view blanks = " \t\r\n";

std::string the(std::string_view name) { return "The " + std::string(name); }

// "A, B or C"
std::string choice_list(std::span<const std::string_view> choices) {
  std::string list;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    // Only the last choice gets " or " before it: with three, the second is joined by ", " and the
    // third by " or ".
    if (i > 0) list += i + 1 == choices.size() ? " or " : ", ";
    list += choices[i];
  }
  return list;
}

[[noreturn]] void refuse_choice(std::string_view name, std::span<const std::string_view> choices) {
  bad_request(the(name) + " must be " + choice_list(choices) + ".");
}

[[noreturn]] void refuse_number(std::string_view name, std::int64_t min, std::int64_t max) {
  bad_request(the(name) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ".");
}

std::optional<std::int64_t> in_range(const json& value, std::int64_t min, std::int64_t max) {
  // Unsigned first, so that a number beyond 64 bits is refused, not wrapped.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // The upper bound is tested while the number is still unsigned. With a max of 0 or more,
    // whatever passes it fits in a signed 64-bit integer, so the cast for the lower bound keeps
    // its value.
    if (number > static_cast<std::uint64_t>(max) || static_cast<std::int64_t>(number) < min) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  // The parser stores 1.0 as a floating-point number, so it stops here together with texts and
  // booleans. Negative integers go on.
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < min || number > max) return std::nullopt;
  return number;
}

bool is_uuid(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // The four dash positions must hold a dash and all the others a hexadecimal digit. The cast
    // keeps isxdigit from seeing a negative char.
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

}  // namespace

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  // A character that is not blank exists by now, so the last one is found too. For " ab " first is
  // 1 and last is 2, which gives a length of 2.
  return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

std::size_t character_count(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are left out, so "é" (0xC3 0xA9) counts
  // once. Nothing here checks that the text is valid UTF-8.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

const json* BodyReader::member(std::string_view name) const {
  // find gives end() for a body that is not an object, so such a body reads as one without
  // members. The pointer returned leads into the body and lasts only as long as that does.
  const auto found = body_.find(name);
  if (found == body_.end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> BodyReader::optional_text(const TextField& field) const {
  const json* value = member(field.name);
  if (!value) return std::nullopt;
  if (!value->is_string()) bad_request(the(field.name) + " must be a text.");
  std::string text = field.trim ? trimmed(value->get_ref<const std::string&>()) : value->get<std::string>();
  // This comes after the trim, so blanks at the ends neither make a text present nor count towards
  // the limit. With trim off, a text of spaces is kept and only "" counts as absent.
  if (text.empty()) return std::nullopt;
  if (character_count(text) > field.max_characters) {
    bad_request(field.too_long.empty() ? the(field.name) + " is too long." : std::string(field.too_long));
  }
  return text;
}

std::string BodyReader::text(const TextField& field) const {
  auto text = optional_text(field);
  if (!text) bad_request(field.missing.empty() ? "Enter the " + std::string(field.name) + "." : std::string(field.missing));
  return std::move(*text);
}

std::optional<std::string> BodyReader::optional_one_of(std::string_view name,
                                                       std::span<const std::string_view> choices) const {
  const json* value = member(name);
  if (!value) return std::nullopt;
  // The type is tested first because get_ref throws on a value that is not a string. The
  // comparison is exact, case included.
  if (value->is_string() && std::find(choices.begin(), choices.end(), value->get_ref<const std::string&>()) !=
                                choices.end()) {
    return value->get<std::string>();
  }
  refuse_choice(name, choices);
}

std::string BodyReader::one_of(std::string_view name, std::span<const std::string_view> choices) const {
  auto choice = optional_one_of(name, choices);
  // Only an absent or null member gets this far; a wrong value has already thrown in
  // optional_one_of.
  if (!choice) refuse_choice(name, choices);
  return std::move(*choice);
}

bool BodyReader::flag(std::string_view name, bool otherwise) const {
  const json* value = member(name);
  if (!value) return otherwise;
  // There is no conversion: 0, 1 and "true" are refused like any other value that is not a
  // boolean.
  if (!value->is_boolean()) bad_request("The " + std::string(name) + " must be true or false.");
  return value->get<bool>();
}

std::int64_t BodyReader::id(std::string_view name, std::string_view refusal) const {
  constexpr std::int64_t largest = 999'999'999'999'999'999;  // 18 digits: never beyond 64 bits
  std::optional<std::int64_t> id;
  if (const json* value = member(name)) {
    if (value->is_string()) {
      const auto& digits = value->get_ref<const std::string&>();
      // The digit test keeps out signs, blanks and the empty text, and the length keeps stoll from
      // overflowing. Leading zeros pass, so "007" is 7; "0" passes here too and is refused by the
      // test for less than 1 below.
      if (!digits.empty() && digits.size() <= 18 && digits.find_first_not_of("0123456789") == std::string::npos) {
        id = std::stoll(digits);
      }
    } else {
      id = in_range(*value, 1, largest);
    }
  }
  if (!id || *id < 1) bad_request(refusal.empty() ? the(name) + " must be the id of a record." : std::string(refusal));
  return *id;
}

std::string BodyReader::uuid(std::string_view name, std::string_view missing, std::string_view malformed) const {
  // text() trims, so a UUID with blanks around it is accepted and returned without them.
  auto id = text({name, 36, missing});
  if (!is_uuid(id)) bad_request(std::string(malformed));
  return id;
}

std::optional<std::int64_t> BodyReader::optional_whole_number(std::string_view name, std::int64_t min,
                                                              std::int64_t max) const {
  const json* value = member(name);
  if (!value) return std::nullopt;
  if (auto number = in_range(*value, min, max)) return number;
  refuse_number(name, min, max);
}

std::int64_t BodyReader::whole_number(std::string_view name, std::int64_t min, std::int64_t max) const {
  auto number = optional_whole_number(name, min, max);
  // A number out of range has already thrown, so this refuses only an absent or null member, with
  // the same sentence.
  if (!number) refuse_number(name, min, max);
  return *number;
}

}  // namespace tessaron
