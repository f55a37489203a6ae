// /staff/game/servers/:key/files on an instance's real folder: the traversal
// and symbolic-link corpus against every operation, the trash, uploads cut
// off or over the limit, and concurrent moves to one name.
#include <gtest/gtest.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <fstream>
#include <sstream>
#include <thread>

#include "test_client.hpp"

namespace tessaron::testing {
namespace {

namespace fs = std::filesystem;

// Both the instance's key in the URLs and the name of its folder on disk.
constexpr const char* key = "hetzner-test";
// Written into files outside the instance. An answer that contains this text has read past the
// root.
constexpr const char* secret = "host secret, never to be read";

// Percent-encodes all but the unreserved URL characters, the slash included, so that each path
// reaches the server exactly as written: "/" is 0x2F and becomes %2F, a NUL byte becomes %00.
std::string encoded(std::string_view text) {
  std::string out;
  // Unsigned, because isalnum is undefined for negative values and the shift below must give an
  // index from 0 to 15.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Gives an empty string for a file that cannot be opened, so a missing file and an empty one look
// alike here.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends.
void write_text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// Every name, type, size, time and content beneath `folder`, links not followed.
std::string fingerprint(const fs::path& folder) {
  std::ostringstream out;
  // A missing folder has a fingerprint too, so one that is created between two calls shows as a
  // change. The status is that of the entry itself, so a dangling link counts as present.
  if (!fs::exists(fs::symlink_status(folder))) return "absent";
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const auto status = fs::symlink_status(entry.path());
    out << fs::relative(entry.path(), folder).string() << ' ' << static_cast<int>(status.type());
    if (fs::is_regular_file(status)) {
      // The time is included so that rewriting a file with the same bytes shows as well.
      out << ' ' << read_text(entry.path()) << ' ' << fs::last_write_time(entry.path()).time_since_epoch().count();
    }
    out << '\n';
  }
  return out.str();
}

// Runs each test against the real folder of one instance, with bait laid around it: folders
// outside that hold the secret, and links inside that lead to them or back in. The requests are
// sent as admin, so a refusal comes from the path and not from a missing permission.
class GameServerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    admin = server.login("admin");
    const auto instances = server.services().instances.instances_folder();
    root = instances / key;
    // A sibling whose name starts with the root's, and a folder beside the instances.
    sibling = instances / (std::string(key) + "b");
    outside = instances.parent_path() / "outside";
    trash = instances.parent_path() / "trash" / key;
    for (const auto& folder : {sibling, outside}) {
      fs::create_directories(folder);
      write_text(folder / "secret.txt", secret);
    }
    fs::create_directories(root / "world");
    fs::create_symlink(outside, root / "link-out");
    fs::create_symlink(outside / "secret.txt", root / "link-file");
    // This one stays inside the root, so its refusal shows that a link on the way is refused for
    // being a link, wherever it leads.
    fs::create_symlink(root / "world", root / "link-in");
  }

  // Covers what no refused request may change. The instance's own folder is not part of it, so
  // tests that care about that check it separately.
  std::string untouched() { return fingerprint(sibling) + fingerprint(outside) + fingerprint(trash); }

  // The path is encoded here, while extra is appended as it stands and must already be valid query
  // text.
  std::string files(const std::string& path, std::string_view extra = "") {
    return "/api/v1/staff/game/servers/" + std::string(key) + "/files?path=" + encoded(path) + std::string(extra);
  }
  HttpResult list(const std::string& path) { return call(verb::get, files(path), "", ""); }
  HttpResult download(const std::string& path) { return call(verb::get, files(path, "&download=1"), "", ""); }
  // Uploads and operations are posted to the same address. The content type tells them apart: raw
  // bytes are stored as the file, JSON names an action.
  HttpResult upload(const std::string& path, const std::string& bytes) {
    return call(verb::post, files(path), bytes, "application/octet-stream");
  }
  HttpResult operate(const std::string& path, const json& body) {
    return call(verb::post, files(path), body.dump(), "application/json");
  }
  // Hands the body on byte for byte, which uploads need, and leaves Content-Type out when the type
  // is empty.
  HttpResult call(verb method, const std::string& target, const std::string& body, const std::string& type) {
    Headers headers{{"Authorization", bearer(admin)}};
    if (!type.empty()) headers.emplace_back("Content-Type", type);
    return send_request(server.port(), method, target, body, headers);
  }

  TestServer server;
  std::string admin;
  fs::path root, sibling, outside, trash;
};

TEST_F(GameServerFiles, RefuseEveryEscapeAndTouchNothingOutside) {
  const std::string absolute = (outside / "secret.txt").string();
  // Each of these is refused by its form or by a link on the way, even where the target would lie
  // inside the root, as with "./secret.txt" or "link-in/new". The entry with a NUL byte gives its
  // length of 15 (10 + 1 + 4), since a plain literal would end after "secret.txt".
  const std::string escapes[] = {
      "..",
      "../hetzner-testb/secret.txt",
      "world/../../hetzner-testb/secret.txt",
      "../../outside/secret.txt",
      "../../trash/hetzner-test",
      absolute,
      "/secret.txt",
      "world//secret.txt",
      "./secret.txt",
      "world/.",
      std::string("secret.txt\0.txt", 15),
      "link-out/secret.txt",
      "link-out/deeper/new",
      "link-in/new",
  };
  struct Operation {
    std::string name;
    std::function<HttpResult(const std::string&)> send;
  };
  // A move is tried from both ends: once with the bad path as its source, once as the destination
  // of a file that does exist.
  const Operation operations[] = {
      {"list", [&](const std::string& path) { return list(path); }},
      {"download", [&](const std::string& path) { return download(path); }},
      {"upload", [&](const std::string& path) { return upload(path, "planted"); }},
      {"mkdir", [&](const std::string& path) { return operate(path, {{"action", "mkdir"}}); }},
      {"delete", [&](const std::string& path) { return operate(path, {{"action", "delete"}}); }},
      {"move from", [&](const std::string& path) { return operate(path, {{"action", "move"}, {"destination", "moved"}}); }},
      {"move to", [&](const std::string& path) {
         return operate("server.properties", {{"action", "move"}, {"destination", path}});
       }},
  };
  const auto before = untouched();
  // The source of every "move to" attempt. It lies inside the root, where the fingerprint taken
  // above does not look.
  const auto properties = read_text(root / "server.properties");
  int refused = 0;
  for (const auto& operation : operations) {
    for (const auto& path : escapes) {
      SCOPED_TRACE(operation.name + " " + path);
      const auto answer = operation.send(path);
      EXPECT_EQ(answer.status, 400u);
      EXPECT_FALSE(answer.error().empty());
      EXPECT_EQ(answer.body.find(secret), std::string::npos);
      // Adds one for each 400, so the total further down proves that every pair was really sent
      // and refused.
      refused += answer.status == 400u;
    }
  }
  // The links themselves: listed, never followed.
  const std::pair<std::function<HttpResult()>, unsigned> at_links[] = {
      {[&] { return list("link-out"); }, 400u},
      {[&] { return download("link-file"); }, 400u},
      {[&] { return upload("link-file", "planted"); }, 400u},
      {[&] { return upload("link-out", "planted"); }, 400u},
      {[&] { return operate("link-out", {{"action", "mkdir"}}); }, 409u},
      {[&] { return operate("server.properties", {{"action", "move"}, {"destination", "link-out"}}); }, 409u},
  };
  for (const auto& [send, status] : at_links) {
    const auto answer = send();
    EXPECT_EQ(answer.status, status) << answer.body;
    EXPECT_EQ(answer.body.find(secret), std::string::npos);
  }
  // 7 operations times 14 paths, which makes 98 refusals.
  EXPECT_EQ(refused, static_cast<int>(std::size(operations) * std::size(escapes)));
  EXPECT_EQ(untouched(), before);
  EXPECT_EQ(read_text(root / "server.properties"), properties);
  // The destination used by "move from". A link left under that name would count as well, even a
  // dangling one.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "moved")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "deeper")));
  EXPECT_TRUE(fs::is_symlink(root / "link-out"));
  EXPECT_EQ(read_text(outside / "secret.txt"), secret);
  const auto listed = list("").body_json()["entries"];
  const auto link = std::find_if(listed.begin(), listed.end(), [](const json& e) { return e["name"] == "link-out"; });
  ASSERT_NE(link, listed.end());
  // The link points to a folder, so a listing that followed it would not say file.
  EXPECT_EQ((*link)["kind"], "file");
}

TEST_F(GameServerFiles, MakeUploadRenameMoveDownloadAndTrash) {
  EXPECT_EQ(operate("plugins", {{"action", "mkdir"}}).status, 204u);
  EXPECT_EQ(operate("plugins", {{"action", "mkdir"}}).status, 409u);
  EXPECT_EQ(upload("notes.txt", "first line\n").status, 204u);
  // An upload replaces a file of the same name, unlike a move, which further down is refused with
  // 409 when its destination exists.
  EXPECT_EQ(upload("notes.txt", "second version\n").status, 204u);
  EXPECT_EQ(operate("notes.txt", {{"action", "move"}, {"destination", "readme.txt"}}).status, 204u);
  EXPECT_EQ(operate("readme.txt", {{"action", "move"}, {"destination", "plugins/readme.txt"}}).status, 204u);
  write_text(root / "plugins" / "taken.txt", "kept");
  EXPECT_EQ(operate("plugins/readme.txt", {{"action", "move"}, {"destination", "plugins/taken.txt"}}).status, 409u);
  // A folder cannot go into itself. That is a bad request, not a clash of names.
  EXPECT_EQ(operate("plugins", {{"action", "move"}, {"destination", "plugins/inner"}}).status, 400u);

  const auto listed = list("plugins");
  ASSERT_EQ(listed.status, 200u);
  const auto entries = listed.body_json()["entries"];
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0]["name"], "readme.txt");
  EXPECT_EQ(entries[0]["kind"], "file");
  // "second version" and its newline: 14 + 1 bytes, so the size belongs to the second upload.
  EXPECT_EQ(entries[0]["size"], 15);
  EXPECT_TRUE(entries[0]["modified"].is_string());

  const auto file = download("plugins/readme.txt");
  EXPECT_EQ(file.status, 200u);
  EXPECT_EQ(file.body, "second version\n");
  EXPECT_EQ(file.header("content-type"), "application/octet-stream");
  EXPECT_NE(file.header("content-disposition").find("readme.txt"), std::string::npos);
  EXPECT_EQ(download("plugins").status, 400u);
  EXPECT_EQ(download("plugins/none.txt").status, 404u);

  EXPECT_EQ(operate("plugins/readme.txt", {{"action", "delete"}}).status, 204u);
  EXPECT_FALSE(fs::exists(root / "plugins" / "readme.txt"));
  // Exactly one entry: the file replaced by the second upload and the moves before this have put
  // nothing in the trash.
  const std::vector<fs::path> trashed{fs::directory_iterator(trash), fs::directory_iterator()};
  ASSERT_EQ(trashed.size(), 1u);
  // The entry keeps the old name after a space; what stands before it is left open here. The
  // folder the file came from is not kept as a subfolder.
  EXPECT_TRUE(trashed[0].filename().string().ends_with(" readme.txt"));
  EXPECT_EQ(read_text(trashed[0]), "second version\n");
  // A link goes to the trash as the link itself; what it names stays.
  EXPECT_EQ(operate("link-out", {{"action", "delete"}}).status, 204u);
  EXPECT_EQ(read_text(outside / "secret.txt"), secret);
  EXPECT_EQ(operate("gone.txt", {{"action", "delete"}}).status, 404u);
}

TEST_F(GameServerFiles, UploadLimitIsTheServersWhateverTheClientSays) {
  const std::size_t limit = 128u * 1024 * 1024;
  // Exactly 134 217 728 bytes still pass, and the single byte more below is refused.
  EXPECT_EQ(upload("exact.bin", std::string(limit, 'x')).status, 204u);
  EXPECT_EQ(fs::file_size(root / "exact.bin"), limit);
  // Taken after the first upload, so it includes exact.bin. Equality afterwards means that neither
  // a partial over.bin nor a temporary file has been left behind.
  const auto before = fingerprint(root);
  EXPECT_EQ(upload("over.bin", std::string(limit + 1, 'x')).status, 413u);
  EXPECT_EQ(fingerprint(root), before);
}

TEST_F(GameServerFiles, AnUploadCutOffMidBodyLeavesNothing) {
  const auto before = fingerprint(root);
  {
    boost::asio::io_context io;
    // A bare socket, because the body has to stop short of its announced length.
    boost::asio::ip::tcp::socket socket(io);
    socket.connect({boost::asio::ip::make_address("127.0.0.1"), server.port()});
    const std::string head = "POST " + files("partial.bin") + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " +
                             bearer(admin) + "\r\nContent-Type: application/octet-stream\r\nContent-Length: 100000\r\n\r\n";
    // Sends 40 000 of the 100 000 bytes announced. The socket closes at the end of the block,
    // which cuts the body off there.
    boost::asio::write(socket, boost::asio::buffer(head + std::string(40000, 'x')));
  }
  // The server has seen the connection end once it answers the next request.
  EXPECT_EQ(list("").status, 200u);
  // Gives the server a moment to remove what it had already written.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fingerprint(root), before);
}

TEST_F(GameServerFiles, TwoMovesToOneNameLeaveOneWinnerAndLoseNothing) {
  write_text(root / "a.txt", "from a");
  write_text(root / "b.txt", "from b");
  HttpResult first, second;
  // Each thread writes only its own result, and both are joined before either is read.
  std::thread one([&] { first = operate("a.txt", {{"action", "move"}, {"destination", "winner.txt"}}); });
  std::thread two([&] { second = operate("b.txt", {{"action", "move"}, {"destination", "winner.txt"}}); });
  one.join();
  two.join();
  // Either move may win, so the two statuses are compared by size: one 204 and one 409, in
  // whichever order.
  EXPECT_EQ(std::min(first.status, second.status), 204u);
  EXPECT_EQ(std::max(first.status, second.status), 409u);
  const auto won = read_text(root / "winner.txt");
  // The refused file must still lie under its old name with its own text. A move that replaced its
  // destination would have lost one of the two.
  const auto loser = won == "from a" ? root / "b.txt" : root / "a.txt";
  EXPECT_TRUE(won == "from a" || won == "from b");
  EXPECT_EQ(read_text(loser), won == "from a" ? "from b" : "from a");
}

TEST_F(GameServerFiles, NeedTheFilesPermissionAndAManagedInstance) {
  const auto moderator = server.login("moderator");
  EXPECT_EQ(server.get("/staff/game/servers/hetzner-test/files?path=", moderator).status, 403u);
  // Even the admin is refused here: the instance exists, but its files are not managed from this
  // server. An unknown key gives 404 instead.
  EXPECT_EQ(server.get("/staff/game/servers/ostrel-live/files?path=", admin).status, 403u);
  EXPECT_EQ(server.get("/staff/game/servers/nowhere/files?path=", admin).status, 404u);
}

}  // namespace
}  // namespace tessaron::testing
