/*
 * Takes the --page-bg colour out of the page's stylesheet and compares it, as text, with the
 * background colour in the shell's configuration, so that the two cannot drift apart.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "config.hpp"

namespace {

TEST(Config, WindowBackgroundIsThePagesOwn) {
  std::ifstream stylesheet(TESSARON_PAGE_STYLESHEET);
  ASSERT_TRUE(stylesheet) << TESSARON_PAGE_STYLESHEET;
  std::stringstream text;
  text << stylesheet.rdbuf();
  const std::string css = text.str();
  std::smatch match;
  ASSERT_TRUE(std::regex_search(css, match, std::regex("--page-bg:\\s*(#[0-9a-fA-F]{6})\\s*;")));

  const auto& colour = tessaron::config::application.main_window.page_background;
  // Room for the hash, six digits and the terminating null.
  char shell_colour[8];
  std::snprintf(shell_colour, sizeof shell_colour, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  std::string page_colour = match[1];
  // %02x prints lower-case digits, while the stylesheet may use either case.
  for (auto& c : page_colour) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(shell_colour, page_colour);
}

}  // namespace
