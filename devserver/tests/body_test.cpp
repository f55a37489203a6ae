/*
 * Checks the readers of a JSON request body against tables of bodies and expected outcomes, with
 * no server running. Each test passes check() its rows and a small function that calls one reader.
 * outcome() turns the result into a single string, "= " and the value or "! " and the refusal's
 * sentence, so accepted and refused input share one table.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "body.hpp"

namespace tessaron {
namespace {

// What a reader gave back, or the sentence it refused with.
std::string outcome(const std::function<std::string()>& read) {
  try {
    return "= " + read();
  } catch (const HttpError& refusal) {
    // Checked here for every refusal, so the rows need only give the sentence. Other exceptions
    // are not caught and fail the test.
    EXPECT_EQ(refusal.status, http::status::bad_request);
    return "! " + std::string(refusal.what());
  }
}

// The quotes tell a text that reads none from an absent one.
std::string shown(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "none"; }
std::string shown(const std::optional<std::int64_t>& number) { return number ? std::to_string(*number) : "none"; }

struct Case {
  json body;
  std::string expected;
};

// Prints the body when a row fails, since the rows have no names, and goes on to the next.
void check(const std::vector<Case>& cases, const std::function<std::string(const BodyReader&)>& read) {
  for (const auto& c : cases) {
    const BodyReader body(c.body);
    EXPECT_EQ(outcome([&] { return read(body); }), c.expected) << c.body;
  }
}

TEST(BodyReader, RequiredTextIsTrimmedLimitedInCharactersAndNamedWhenMissing) {
  // A braced list of name and value pairs becomes a JSON object, hence the depth of braces. The
  // limit is 10: ten two-byte letters pass, so characters are counted and not bytes, while eleven
  // are refused. Null and blank count as missing, but a value of another type gets a sentence of
  // its own.
  check({{{{"subject", "  Lost items \n"}}, "= Lost items"},
         {{{"subject", "Ünïcödé"}}, "= Ünïcödé"},
         {{{"subject", std::string(10, 'x')}}, "= xxxxxxxxxx"},
         {{{"subject", "ÄÄÄÄÄÄÄÄÄÄ"}}, "= ÄÄÄÄÄÄÄÄÄÄ"},  // ten characters, twenty bytes
         {{{"subject", std::string(11, 'x')}}, "! The subject is too long."},
         {json::object(), "! Enter the subject."},
         {{{"subject", nullptr}}, "! Enter the subject."},
         {{{"subject", " \t\r\n"}}, "! Enter the subject."},
         {{{"subject", 42}}, "! The subject must be a text."},
         {{{"subject", json::array({"x"})}}, "! The subject must be a text."}},
        [](const BodyReader& body) { return body.text({"subject", 10}); });
  // The third and fourth members replace the standard sentences for a missing and an overlong
  // text.
  check({{json::object(), "! Enter a reason."}, {{{"reason", std::string(11, 'r')}}, "! At most 10 characters."}},
        [](const BodyReader& body) { return body.text({"reason", 10, "Enter a reason.", "At most 10 characters."}); });
  // With trimming off the blanks belong to the value: the two in front follow the one in the
  // prefix, which makes three.
  check({{{{"password", "  secret "}}, "=   secret "}}, [](const BodyReader& body) {
    return body.text({.name = "password", .max_characters = 10, .trim = false});
  });
}

TEST(BodyReader, OptionalTextIsNoneWhenAbsentNullOrBlank) {
  // The limit is 6 and applies after trimming: " Laptop " has 8 characters but 6 without its
  // blanks, so it passes, while seven digits do not. A wrong type is still refused, not taken as
  // none.
  check({{json::object(), "= none"},
         {{{"device", nullptr}}, "= none"},
         {{{"device", "   "}}, "= none"},
         {{{"device", " Laptop "}}, "= \"Laptop\""},
         {{{"device", false}}, "! The device must be a text."},
         {{{"device", "1234567"}}, "! The device is too long."}},
        [](const BodyReader& body) { return shown(body.optional_text({"device", 6})); });
}

TEST(BodyReader, OneOfTakesOnlyAChoiceAsWritten) {
  constexpr std::array<std::string_view, 3> states = {"OPEN", "IN PROGRESS", "CLOSED"};
  // Neither trimmed nor matched in another case, unlike free text. Every failure, even a number or
  // a missing member, gets the one sentence that lists the choices.
  check({{{{"status", "IN PROGRESS"}}, "= IN PROGRESS"},
         {{{"status", "open"}}, "! The status must be OPEN, IN PROGRESS or CLOSED."},
         {{{"status", " OPEN"}}, "! The status must be OPEN, IN PROGRESS or CLOSED."},
         {{{"status", 1}}, "! The status must be OPEN, IN PROGRESS or CLOSED."},
         {json::object(), "! The status must be OPEN, IN PROGRESS or CLOSED."}},
        [&](const BodyReader& body) { return body.one_of("status", states); });
  check({{json::object(), "= none"}, {{{"status", nullptr}}, "= none"}, {{{"status", "CLOSED"}}, "= \"CLOSED\""}},
        [&](const BodyReader& body) { return shown(body.optional_one_of("status", states)); });
}

TEST(BodyReader, FlagIsTrueOrFalseAndOnlyThat) {
  // Makes a reader for a given fallback. The inner function copies the value because it is used
  // after this call has returned.
  const auto read = [](bool otherwise) {
    return [otherwise](const BodyReader& body) { return std::string(body.flag("internal", otherwise) ? "yes" : "no"); };
  };
  // Absent and null give the fallback, here true. The text "false" and the number 0 are refused
  // rather than converted, so neither can quietly turn into the fallback.
  check({{{{"internal", true}}, "= yes"},
         {{{"internal", false}}, "= no"},
         {json::object(), "= yes"},
         {{{"internal", nullptr}}, "= yes"},
         {{{"internal", "false"}}, "! The internal must be true or false."},
         {{{"internal", 0}}, "! The internal must be true or false."}},
        read(true));
  check({{json::object(), "= no"}}, read(false));
}

TEST(BodyReader, IdIsAPositiveWholeNumberOrItsDigits) {
  // Digits in a text are taken like a number, but at most 18 of them: 999999999999999999 passes
  // and 1000000000000000000, one more, does not, though it would fit in 64 signed bits.
  // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if simply
  // converted.
  check({{{{"recordId", 17}}, "= 17"},
         {{{"recordId", "17"}}, "= 17"},
         {{{"recordId", "999999999999999999"}}, "= 999999999999999999"},
         {{{"recordId", 0}}, "! The recordId must be the id of a record."},
         {{{"recordId", "0"}}, "! The recordId must be the id of a record."},
         {{{"recordId", -3}}, "! The recordId must be the id of a record."},
         {{{"recordId", 1.5}}, "! The recordId must be the id of a record."},
         {{{"recordId", 18446744073709551615ULL}}, "! The recordId must be the id of a record."},
         {{{"recordId", "1000000000000000000"}}, "! The recordId must be the id of a record."},
         {{{"recordId", "17a"}}, "! The recordId must be the id of a record."},
         {{{"recordId", "-3"}}, "! The recordId must be the id of a record."},
         {{{"recordId", ""}}, "! The recordId must be the id of a record."},
         {json::object(), "! The recordId must be the id of a record."}},
        [](const BodyReader& body) { return std::to_string(body.id("recordId")); });
  check({{json::object(), "! Name the record."}},
        [](const BodyReader& body) { return std::to_string(body.id("recordId", "Name the record.")); });
}

TEST(BodyReader, UuidIsTheHyphenatedHexFormInEitherCase) {
  // The form is 8-4-4-4-12, 36 characters with the hyphens. Blanks around it are trimmed and the
  // case is kept. One row has the right length but its last hyphen one place late, so positions
  // count too. With 37 characters the length limit answers first, hence the different sentence.
  check({{{{"id", "123e4567-e89b-42d3-a456-426614174000"}}, "= 123e4567-e89b-42d3-a456-426614174000"},
         {{{"id", "123E4567-E89B-42D3-A456-426614174000"}}, "= 123E4567-E89B-42D3-A456-426614174000"},
         {{{"id", " 123e4567-e89b-42d3-a456-426614174000\n"}}, "= 123e4567-e89b-42d3-a456-426614174000"},
         {{{"id", "123e4567e89b42d3a456426614174000"}}, "! Not a UUID."},
         {{{"id", "123e4567-e89b-42d3-a456-42661417400g"}}, "! Not a UUID."},
         {{{"id", "123e4567-e89b-42d3-a456_426614174000"}}, "! Not a UUID."},
         {{{"id", "123e4567-e89b-42d3-a4564-26614174000"}}, "! Not a UUID."},
         {{{"id", "123e4567-e89b-42d3-a456-42661417400"}}, "! Not a UUID."},
         {{{"id", "123e4567-e89b-42d3-a456-4266141740000"}}, "! The id is too long."},
         {{{"id", "task-1"}}, "! Not a UUID."},
         {{{"id", 7}}, "! The id must be a text."},
         {{{"id", "  "}}, "! Name it."},
         {json::object(), "! Name it."}},
        [](const BodyReader& body) { return body.uuid("id", "Name it.", "Not a UUID."); });
}

TEST(BodyReader, WholeNumberStaysInItsRangeWithoutWrapping) {
  // Both ends of the range belong to it. 4294967297 is 2 to the 32nd plus 1 and would become 1, a
  // valid count, if cut to 32 bits. 2.0 is refused because of how it is written, and "5" because
  // digits in a text are taken for ids only.
  check({{{{"count", 1}}, "= 1"},
         {{{"count", 100}}, "= 100"},
         {{{"count", 0}}, "! The count must be a whole number from 1 to 100."},
         {{{"count", 101}}, "! The count must be a whole number from 1 to 100."},
         {{{"count", 4294967297ULL}}, "! The count must be a whole number from 1 to 100."},
         {{{"count", 18446744073709551615ULL}}, "! The count must be a whole number from 1 to 100."},
         {{{"count", 2.0}}, "! The count must be a whole number from 1 to 100."},
         {{{"count", "5"}}, "! The count must be a whole number from 1 to 100."},
         {json::object(), "! The count must be a whole number from 1 to 100."}},
        [](const BodyReader& body) { return std::to_string(body.whole_number("count", 1, 100)); });
  // Null and absent are none here, where the required reader refuses an absent count.
  check({{json::object(), "= none"}, {{{"count", nullptr}}, "= none"}, {{{"count", 7}}, "= 7"}},
        [](const BodyReader& body) { return shown(body.optional_whole_number("count", 1, 100)); });
}

}  // namespace
}  // namespace tessaron
