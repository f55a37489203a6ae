// Where the main frame may go: only within the page's own origin, plus
// download links' data: and own blob: addresses as downloads.
#include <gtest/gtest.h>

#include <string_view>

#include "navigation.hpp"

namespace tessaron {
namespace {

using enum MainFrameNavigation;

// Checks the verdict of main_frame_navigation for tables of addresses, one table for each page
// address. A test hands its page address and rows to expect_all, which compares the verdict for
// every row: allowed, download_only or refused. The tables cover the embedded page, a development
// server and page addresses that give no origin. Nothing is shared between the tests, so their
// order does not matter.
struct Case {
  std::string_view url;
  MainFrameNavigation expected;
};

void expect_all(std::string_view page_url, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    // The message names both addresses because every row fails on this same line.
    EXPECT_EQ(main_frame_navigation(c.url, page_url), c.expected) << c.url << " from " << page_url;
  }
}

TEST(MainFrameNavigation, TheEmbeddedPageStaysOnItsOwnOrigin) {
  EXPECT_EQ(main_frame_navigation("tessaron://localhost/"), allowed) << "the released page is the default";
  // Scheme and host ignore case, but the origin must match whole: a longer host, a port, a user or
  // a single slash is refused. A blob: address is judged by the origin inside it. data: needs its
  // colon, so the bare word "data" is refused.
  expect_all("tessaron://localhost/", {
      {"tessaron://localhost/", allowed},
      {"tessaron://localhost", allowed},
      {"tessaron://localhost/index.html", allowed},
      {"tessaron://localhost/?view=players#top", allowed},
      {"tessaron://localhost#top", allowed},
      {"TESSARON://LocalHost/", allowed},
      {"data:text/plain;base64,aGk=", download_only},
      {"DATA:image/png;base64,iVBORw0KGgo=", download_only},
      {"blob:tessaron://localhost/0b7c6f1e-6a5c-4c1b-9d0e-3f4a5b6c7d8e", download_only},
      {"file:///tmp/dropped.html", refused},
      {"file://localhost/tmp/dropped.txt", refused},
      {"http://127.0.0.1:8787/api/v1/health", refused},
      {"https://example.org/", refused},
      {"about:blank", refused},
      {"javascript:alert(1)", refused},
      {"", refused},
      {"tessaron://localhost.example.org/", refused},
      {"tessaron://localhost:8080/", refused},
      {"tessaron://user@localhost/", refused},
      {"tessaron://other/", refused},
      {"tessaron:/localhost/", refused},
      {"x-tessaron://localhost/", refused},
      {"blob:https://example.org/0b7c6f1e-6a5c-4c1b-9d0e-3f4a5b6c7d8e", refused},
      {"blob:null/0b7c6f1e", refused},
      {"data", refused},
  });
}

TEST(MainFrameNavigation, ADevelopmentPageStaysOnTheDevelopmentServer) {
  // 51745 begins with 5174, so comparing plain prefixes would wrongly allow it. The page address
  // has no closing slash, yet the same address with one is allowed.
  expect_all("http://127.0.0.1:5174", {
      {"http://127.0.0.1:5174/", allowed},
      {"http://127.0.0.1:5174/src/main.tsx?t=1", allowed},
      {"blob:http://127.0.0.1:5174/0b7c6f1e", download_only},
      {"tessaron://localhost/", refused},
      {"http://127.0.0.1:51745/", refused},
      {"http://127.0.0.1/", refused},
      {"https://127.0.0.1:5174/", refused},
      {"http://localhost:5174/", refused},
      {"file:///tmp/dropped.html", refused},
  });
}

TEST(MainFrameNavigation, APageAddressWithoutAnOriginAllowsNothingOfItsOwn) {
  // Two addresses without an origin must not count as equal, so an empty url on an empty page is
  // refused. data: does not depend on the page and stays a download.
  expect_all("", {{"tessaron://localhost/", refused}, {"", refused}, {"data:,x", download_only}});
  expect_all("about:blank", {{"about:blank", refused}});
}

}  // namespace
}  // namespace tessaron
