// Answers that are not JSON, and routes of one path told apart by the
// request's content type, on routes the test adds itself.
#include <gtest/gtest.h>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

// Every byte value, NUL and invalid UTF-8 included.
std::string all_bytes() {
  std::string bytes;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

// Must stay above the 2 MiB body that the limit test sends, which this route accepts and the JSON
// routes refuse.
constexpr std::size_t upload_limit = 3 * 1024 * 1024;

// Handed to the TestServer by the fixture. The handlers under /test/files answer with a kind,
// which shows the test which of the routes was reached. The paths leave out the /api/v1 that post
// puts in front.
void add_routes(Router& router) {
  router.add({verb::get, "/test/avatar", Require::open(), [](RequestContext&) {
                auto answer = ApiResponse::of_bytes(all_bytes(), "image/png");
                answer.headers.emplace_back("Content-Disposition", attachment_disposition("avatar.png"));
                return answer;
              }});
  router.add({verb::get, "/test/empty", Require::open(), [](RequestContext&) {
                return ApiResponse::of_bytes("", "application/octet-stream");
              }});
  // The comparison with all_bytes is made here, so the test learns whether the bytes arrived
  // intact without having them sent back.
  Route upload{verb::post, "/test/files", Require::open(), [](RequestContext& ctx) {
                 return ApiResponse::of({{"kind", "upload"}, {"size", ctx.bytes().size()},
                                         {"same", ctx.bytes() == all_bytes()}});
               }};
  // Type and limit belong to this route alone; rename and delete share the path but keep the
  // defaults.
  upload.content_type = "application/octet-stream";
  upload.body_limit = upload_limit;
  router.add(std::move(upload));
  for (const char* action : {"rename", "delete"}) {
    // The pointer is captured by value, since the handler outlives the loop; it points to a string
    // literal, which lasts as long as the program.
    Route operation{verb::post, "/test/files", Require::open(), [action](RequestContext&) {
                      return ApiResponse::of({{"kind", action}});
                    }};
    // Method and path are the same for both operations, so this value is what the action in the
    // body is matched against.
    operation.action = action;
    router.add(std::move(operation));
  }
  // The only route of its path, so a JSON body finds no other route to fall to and gets 415.
  Route image_only{verb::post, "/test/image", Require::open(), [](RequestContext&) {
                     return ApiResponse::no_content();
                   }};
  image_only.content_type = "image/png";
  router.add(std::move(image_only));
}

class ContentTypes : public ::testing::Test {
 protected:
  ContentTypes() : server({}, add_routes) {}
  // Sends the body as raw bytes with a content type of the test's choosing; an empty type leaves
  // the header out. No token goes along, as the routes are open.
  HttpResult post(const std::string& path, const std::string& body, const std::string& type) {
    Headers headers;
    if (!type.empty()) headers.emplace_back("Content-Type", type);
    return send_request(server.port(), verb::post, "/api/v1" + path, body, headers);
  }
  TestServer server;
};

TEST_F(ContentTypes, BytesGoOutAsTheyAreWithTheirTypeAndHeaders) {
  const auto avatar = server.get("/test/avatar");
  EXPECT_EQ(avatar.status, 200u);
  EXPECT_EQ(avatar.header("content-type"), "image/png");
  // With the comparison of the body, this shows that the NUL at the very start did not cut the
  // answer short.
  EXPECT_EQ(avatar.header("content-length"), "256");
  EXPECT_EQ(avatar.body, all_bytes());
  EXPECT_EQ(avatar.header("content-disposition"), "attachment; filename=\"avatar.png\"; filename*=UTF-8''avatar.png");
  EXPECT_EQ(avatar.header("x-content-type-options"), "nosniff");

  const auto empty = server.get("/test/empty");
  EXPECT_EQ(empty.status, 200u);
  EXPECT_EQ(empty.header("content-type"), "application/octet-stream");
  EXPECT_EQ(empty.header("content-length"), "0");

  // An ordinary JSON answer keeps its own type beside the routes that send bytes.
  EXPECT_EQ(server.get("/health").header("content-type"), "application/json; charset=utf-8");
}

TEST(AttachmentDisposition, NoFileNameCanBreakTheHeader) {
  EXPECT_EQ(attachment_disposition("world.zip"), "attachment; filename=\"world.zip\"; filename*=UTF-8''world.zip");
  // The quote, the backslash, CR and LF each become "_" in the quoted name, so the header cannot
  // end early or gain a second line. The second form keeps them percent-encoded, for instance CR
  // and LF as %0D%0A.
  EXPECT_EQ(attachment_disposition("a\"b\\c\r\nX-Evil: 1.txt"),
            "attachment; filename=\"a_b_c__X-Evil: 1.txt\"; filename*=UTF-8''a%22b%5Cc%0D%0AX-Evil%3A%201.txt");
  // The first letter is two bytes in UTF-8, C3 and 9C, and each is replaced separately, hence two
  // underscores.
  EXPECT_EQ(attachment_disposition("Übersicht.log"),
            "attachment; filename=\"__bersicht.log\"; filename*=UTF-8''%C3%9Cbersicht.log");
}

TEST_F(ContentTypes, RoutesOfOnePathAreChosenByTheContentType) {
  struct Case {
    std::string type;
    std::string body;
    unsigned status;
    std::string answer;  // the kind, or the error
  };
  // The type is matched without regard to case or parameters. A type that fits no route of this
  // path, or none at all, is answered as a wrong JSON request with 400, unlike the 415 of
  // /test/image.
  const Case cases[] = {
      {"application/octet-stream", all_bytes(), 200, "upload"},
      {"Application/Octet-Stream; name=x", all_bytes(), 200, "upload"},
      {"application/json", R"({"action":"rename"})", 200, "rename"},
      {"application/json; charset=utf-8", R"({"action":"delete"})", 200, "delete"},
      {"application/json", R"({"action":"upload"})", 400, "Unknown action \"upload\"."},
      {"text/plain", "x", 400, "Send the body as application/json."},
      {"", "x", 400, "Send the body as application/json."},
  };
  for (const auto& c : cases) {
    const auto result = post("/test/files", c.body, c.type);
    EXPECT_EQ(result.status, c.status) << c.type << ": " << result.body;
    const auto answer = result.body_json();
    EXPECT_EQ(c.status == 200 ? answer.value("kind", "") : result.error(), c.answer) << c.type;
    // Only the upload route puts "same" in its answer.
    if (c.answer == "upload") {
      EXPECT_TRUE(answer["same"]) << "the bytes arrive as sent";
    }
  }
  const auto refused = post("/test/image", "{}", "application/json");
  EXPECT_EQ(refused.status, 415u);
  EXPECT_EQ(refused.error(), "Send the body as image/png.");
  // The escape ends before the P, which is no hex digit, so four bytes are sent. They are no
  // complete image: only the header decides.
  EXPECT_EQ(post("/test/image", "\x89PNG", "image/png").status, 204u);
}

TEST_F(ContentTypes, TheBodyLimitIsTheOneOfTheRouteTheContentTypeReaches) {
  // Lies between the two limits, so the same bytes pass as an upload and are refused as JSON.
  const std::string two_mib(2 * 1024 * 1024, 'x');
  const auto upload = post("/test/files", two_mib, "application/octet-stream");
  EXPECT_EQ(upload.status, 200u) << upload.body;
  EXPECT_EQ(upload.body_json()["size"], two_mib.size());
  EXPECT_EQ(post("/test/files", two_mib, "application/json").status, 413u) << "JSON keeps the default limit";
  // One byte over the upload route's own limit of 3145728, which shows that the larger limit is
  // enforced too.
  EXPECT_EQ(post("/test/files", std::string(upload_limit + 1, 'x'), "application/octet-stream").status, 413u);
}

}  // namespace
}  // namespace tessaron::testing
