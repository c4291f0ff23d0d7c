// Desktop events over real HTTP: the long poll, ids and pruning, the files
// the page may read, second launches and the close handshake.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <thread>

#include "app/close_handshake.h"
#include "app/desktop_events.h"
#include "test_server.h"
#include "util/text.h"

using namespace ombrel;
using namespace ombrel::testing;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// Percent-encodes everything but unreserved characters, for a query value.
std::string query_value(const std::string& text) {
  // Besides the unreserved characters, '/' is left as is so paths stay readable.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/') {
      out.push_back(static_cast<char>(c));
    } else {
      // Every other byte, including each byte of a multi-byte character, becomes '%' plus its high
      // and low nibble in hex; a space (0x20) becomes "%20".
      out += {'%', hex[c >> 4], hex[c & 15]};
    }
  }
  return out;
}

json events_after(TestServer& s, const std::string& after) {
  auto r = s.client().Get("/api/app/events?after=" + after);
  // Gives a null json on a failed request or non-200 status, so the caller's comparison fails
  // instead of reading a missing body.
  if (!r || r->status != 200) return json();
  return body_json(r)["events"];
}

std::vector<std::uint64_t> ids_of(const json& events) {
  std::vector<std::uint64_t> ids;
  for (const auto& e : events) ids.push_back(e["id"].get<std::uint64_t>());
  return ids;
}

// Keeps the default timings except the long poll, so each test decides how long an empty poll is
// held open.
Timings short_poll(std::chrono::milliseconds poll) {
  Timings t;
  t.long_poll = poll;
  return t;
}

}  // namespace

TEST(DesktopEvents, InfoSaysDesktop) {
  TestServer s;
  auto r = s.client().Get("/api/app/info");
  ASSERT_TRUE(r);
  EXPECT_EQ(body_json(r), json({{"desktop", true}, {"version", "1.0.0"}, {"fileManager", platform::file_manager_label()}}));
}

TEST(DesktopEvents, PollAnswersAtOnceWithWaitingEventsAndTimesOutEmpty) {
  TestServer s(short_poll(10s));
  // push_event returns the new event's id, and the first id is 1.
  EXPECT_EQ(push_event(*s.shared, {{"type", "close-request"}}), 1u);
  const auto start = std::chrono::steady_clock::now();
  const json events = events_after(s, "0");
  // The long poll is 10 s here, so an answer in under 5 s shows that waiting events are returned
  // at once. The id is merged into each event object.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(events, json::parse(R"([{"type":"close-request","id":1}])"));

  // The timing is shortened through the shared state, so an empty poll should be held for about
  // 300 ms; 250 ms leaves slack for clock jitter.
  s.shared->timings.long_poll = 300ms;
  const auto empty_start = std::chrono::steady_clock::now();
  EXPECT_EQ(events_after(s, "1"), json::array());
  EXPECT_GE(std::chrono::steady_clock::now() - empty_start, 250ms);
}

TEST(DesktopEvents, AfterIsReadAsAnUnsignedNumberOrZero) {
  TestServer s(short_poll(200ms));
  for (int i = 0; i < 3; ++i) push_event(*s.shared, {{"type", "close-request"}});
  // Only a plain decimal that fits is used. "%2B1" arrives as "+1" and reads as 1. Empty, letters,
  // negatives, fractions and overflow all read as 0 and return everything. After 3, the last id,
  // nothing is returned once the poll times out.
  const std::vector<std::pair<std::string, std::vector<std::uint64_t>>> cases = {
      {"0", {1, 2, 3}},   {"2", {3}},          {"%2B1", {2, 3}},      {"", {1, 2, 3}},
      {"abc", {1, 2, 3}}, {"-1", {1, 2, 3}},   {"1.5", {1, 2, 3}},    {"3", {}},
      {"99999999999999999999999", {1, 2, 3}},  // does not fit: counts as 0
  };
  for (const auto& [after, ids] : cases) EXPECT_EQ(ids_of(events_after(s, after)), ids) << "after=" << after;
  // Leaving out the after parameter entirely behaves like 0.
  auto missing = s.client().Get("/api/app/events");
  ASSERT_TRUE(missing);
  EXPECT_EQ(ids_of(body_json(missing)["events"]), (std::vector<std::uint64_t>{1, 2, 3}));
}

TEST(DesktopEvents, EveryWaitingPollGetsEveryNewerEvent) {
  TestServer s(short_poll(15s));
  push_event(*s.shared, {{"type", "close-request"}});
  constexpr int kPolls = 8;
  std::vector<json> got(kPolls);
  std::vector<std::thread> polls;
  // Eight polls wait at the same time for anything after id 1. The sleep lets them all start
  // waiting before the push, so one push must wake every one of them.
  for (int i = 0; i < kPolls; ++i) polls.emplace_back([&, i] { got[i] = events_after(s, "1"); });
  std::this_thread::sleep_for(300ms);
  push_event(*s.shared, {{"type", "open-file"}, {"path", "/x/cat.brv"}, {"name", "cat"}, {"inFolder", false}});
  for (auto& t : polls) t.join();
  for (int i = 0; i < kPolls; ++i) {
    ASSERT_EQ(got[i].size(), 1u) << got[i];
    EXPECT_EQ(got[i][0]["id"], 2);
    EXPECT_EQ(got[i][0]["name"], "cat");
  }
}

TEST(DesktopEvents, OldEventsGoAtTheNextPush) {
  Timings t = short_poll(100ms);
  // The lifetime is 150 ms; after 250 ms, event 1 is past it but is still returned until the next
  // push prunes it.
  t.event_lifetime = 150ms;
  TestServer s(t);
  push_event(*s.shared, {{"type", "close-request"}});
  std::this_thread::sleep_for(250ms);
  // Age alone removes nothing; the next push does.
  EXPECT_EQ(ids_of(events_after(s, "0")), (std::vector<std::uint64_t>{1}));
  push_event(*s.shared, {{"type", "close-request"}});
  EXPECT_EQ(ids_of(events_after(s, "0")), (std::vector<std::uint64_t>{2}));
}

TEST(DesktopEvents, AnnouncedFilesCanBeReadOthersCannot) {
  TestServer s(short_poll(100ms));
  const fs::path inside = s.projects() / "Cat.brv";
  const fs::path outside = s.root.path() / "elsewhere" / "Dog.brv";
  const fs::path stranger = s.root.path() / "elsewhere" / "secret.brv";
  write_file(inside, R"({"v":1})");
  write_file(outside, R"({"v":2})");
  write_file(stranger, R"({"v":3})");

  // announce_file succeeds only for an existing file. The event holds the canonical path and the
  // name without its .brv extension. inFolder is true only for the file under the projects folder.
  ASSERT_TRUE(announce_file(*s.shared, inside));
  ASSERT_TRUE(announce_file(*s.shared, outside));
  EXPECT_FALSE(announce_file(*s.shared, s.root.path() / "missing.brv"));
  const json events = events_after(s, "0");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], json({{"type", "open-file"}, {"path", fs::canonical(inside).string()}, {"name", "Cat"},
                             {"inFolder", true}, {"id", 1}}));
  EXPECT_EQ(events[1]["inFolder"], false);
  EXPECT_EQ(events[1]["name"], "Dog");

  auto c = s.client();
  // The event's own path, percent-encoded, reads back the file's bytes served as JSON.
  auto ok = c.Get("/api/app/file?path=" + query_value(events[0]["path"].get<std::string>()));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
  EXPECT_EQ(ok->body, R"({"v":1})");
  EXPECT_EQ(ok->get_header_value("Content-Type"), "application/json");

  // Another spelling of an announced file is made canonical before the test.
  const std::string roundabout = (outside.parent_path() / ".." / "elsewhere" / "." / "Dog.brv").string();
  auto again = c.Get("/api/app/file?path=" + query_value(roundabout));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
  EXPECT_EQ(again->body, R"({"v":2})");
  // A symlink that resolves to an announced file is accepted too.
  fs::create_symlink(outside, s.root.path() / "link.brv");
  auto linked = c.Get("/api/app/file?path=" + query_value((s.root.path() / "link.brv").string()));
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->status, 200);

  // A file that exists but was never announced gets 403 with a fixed message.
  auto refused = c.Get("/api/app/file?path=" + query_value(stranger.string()));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(body_json(refused), json({{"error", "not a file Ombrel was asked to open"}}));

  // A path that does not exist gets 500 with the system's no-such-file text, not 403.
  auto missing = c.Get("/api/app/file?path=" + query_value((s.root.path() / "gone.brv").string()));
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 500);
  EXPECT_EQ(body_json(missing)["error"], std::make_error_code(std::errc::no_such_file_or_directory).message());

  // The same file in parts, as a stored project is opened, behind the same gate.
  auto parts = c.Get("/api/app/file/parts?path=" + query_value(events[0]["path"].get<std::string>()));
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->status, 200);
  EXPECT_EQ(parts->get_header_value("Content-Type"), "application/vnd.ombrel.project-parts");
  // The body is compared byte for byte with an explicit length of 29, because it contains NUL
  // bytes that would otherwise end the literal.
  EXPECT_EQ(parts->body, std::string("S\x10\x07\0\0\0application/json{\"v\":1}", 29));
  auto refused_parts = c.Get("/api/app/file/parts?path=" + query_value(stranger.string()));
  ASSERT_TRUE(refused_parts);
  EXPECT_EQ(refused_parts->status, 403);
  // Once the announced file holds text that is not JSON, the parts route answers 500 with a "not
  // valid project data" message.
  write_file(outside, "not json");
  auto broken = c.Get("/api/app/file/parts?path=" + query_value(outside.string()));
  ASSERT_TRUE(broken);
  EXPECT_EQ(broken->status, 500);
  EXPECT_TRUE(body_json(broken)["error"].get<std::string>().starts_with("not valid project data: "));
}

TEST(DesktopEvents, CommandLineTakesTheFirstExistingProjectFile) {
  TempFolder dir;
  write_file(dir.path() / "notes.txt", "x");
  write_file(dir.path() / "CAT.BRV", "{}");
  write_file(dir.path() / "dog.brv", "{}");
  fs::create_directories(dir.path() / "folder.brv");
  const std::string prog = "/usr/bin/ombrel";
  const struct {
    std::vector<std::string> argv;
    fs::path expected;
  } cases[] = {
      {{prog, "notes.txt", "CAT.BRV"}, dir.path() / "CAT.BRV"},
      {{prog, "dog.brv", "CAT.BRV"}, dir.path() / "dog.brv"},
      {{prog, "folder.brv", "missing.brv", "dog.brv"}, dir.path() / "dog.brv"},
      {{(dir.path() / "dog.brv").string()}, {}},  // the program path itself is never taken
      {{prog, "notes.txt"}, {}},
      {{prog, (dir.path() / "CAT.BRV").string()}, dir.path() / "CAT.BRV"},
  };
  // The first argument after the program path that has a .brv extension in any case and names an
  // existing regular file wins. Relative names resolve against the given folder. Absolute paths
  // work as well. Directories and missing files are passed over.
  for (const auto& c : cases) {
    EXPECT_EQ(find_project_argument(c.argv, dir.path()), c.expected) << c.argv.back();
  }
}

TEST(DesktopEvents, SecondLaunchRaisesTheWindowAndResolvesAgainstItsOwnFolder) {
  TestServer s(short_poll(100ms));
  const fs::path there = s.root.path() / "where-the-second-copy-ran";
  write_file(there / "cat.brv", "{}");
  // A file of the same name in this process's own folder must not be taken.
  handle_second_launch(*s.shared, {"ombrel", "./cat.brv"}, there);
  EXPECT_EQ(s.desktop->raised, 1);
  const json events = events_after(s, "0");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["path"], fs::canonical(there / "cat.brv").string());

  // With no project argument, the window is only raised and no event is pushed.
  handle_second_launch(*s.shared, {"ombrel"}, there);
  EXPECT_EQ(s.desktop->raised, 2);
  EXPECT_EQ(events_after(s, "1"), json::array());
}

TEST(DesktopEvents, UnansweredCloseRequestClosesAtOnceWhenNoPageEverListened) {
  Timings t = short_poll(100ms);
  t.close_grace = 300ms;
  TestServer s(t);
  // No page has ever polled, so the request returns false and queues a close-request event; the
  // window stays open until the 300 ms grace has passed.
  EXPECT_FALSE(handle_close_request(s.shared));
  EXPECT_EQ(s.shared->acknowledged_close, 0u);
  EXPECT_EQ(s.shared->events.size(), 1u);
  EXPECT_EQ(s.desktop->destroyed, 0);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(s.desktop->destroyed, 1);
  // With no page ever seen, the timer closes the window without asking whether it is busy.
  EXPECT_EQ(s.desktop->busy_asked, 0);
  EXPECT_TRUE(s.shared->close_now);
  // Once closing was decided, a later request passes straight through.
  EXPECT_TRUE(handle_close_request(s.shared));
  // The request that passed straight through added no second event.
  EXPECT_EQ(ids_of(events_after(s, "0")), (std::vector<std::uint64_t>{1}));
}

// A page that asked for events and then misses the grace time is busy (a
// save of a large painting), not gone: the artist is asked and the page is
// still waited for while they decide.
TEST(DesktopEvents, LoadedPageThatAnswersLateIsWaitedForWhileTheArtistIsAsked) {
  enum class Then { PageAnswers, ArtistWaitsThenPageAnswers, ArtistCloses };
  for (Then then : {Then::PageAnswers, Then::ArtistWaitsThenPageAnswers, Then::ArtistCloses}) {
    Timings t = short_poll(100ms);
    t.close_grace = 200ms;
    TestServer s(t);
    auto c = s.client();
    // Polling once marks the page as loaded, so a missed grace leads to the busy question instead
    // of an immediate close.
    EXPECT_EQ(events_after(s, "0"), json::array());  // the page listens
    EXPECT_FALSE(handle_close_request(s.shared));
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(s.desktop->busy_asked, 1);
    EXPECT_EQ(s.desktop->destroyed, 0);
    // Answering true closes the window. Answering false keeps waiting for the page.
    if (then == Then::ArtistCloses) {
      s.desktop->answer_still_busy(true);
      std::this_thread::sleep_for(300ms);
      EXPECT_EQ(s.desktop->destroyed, 1);
      EXPECT_TRUE(s.shared->close_now);
      continue;
    }
    if (then == Then::ArtistWaitsThenPageAnswers) {
      s.desktop->answer_still_busy(false);
      std::this_thread::sleep_for(300ms);
    }
    ASSERT_TRUE(c.Post("/api/app/ack?id=1", "", "text/plain"));
    std::this_thread::sleep_for(300ms);
    // The answered question goes away; one already answered needs nothing.
    EXPECT_EQ(s.desktop->busy_dismissed, then == Then::PageAnswers ? 1 : 0);
    EXPECT_EQ(s.desktop->destroyed, 0);
    EXPECT_FALSE(s.shared->close_now);
    EXPECT_EQ(s.desktop->busy_asked, 1);
  }
}

TEST(DesktopEvents, AcknowledgedCloseWaitsForCloseNow) {
  Timings t = short_poll(100ms);
  t.close_grace = 300ms;
  TestServer s(t);
  auto c = s.client();
  EXPECT_FALSE(handle_close_request(s.shared));
  // An ack without an id answers request 1 and returns {"ok":true}. The timer then finds its
  // request answered and leaves the window open.
  auto ack = c.Post("/api/app/ack", "", "text/plain");
  ASSERT_TRUE(ack);
  EXPECT_EQ(body_json(ack), json({{"ok", true}}));
  EXPECT_EQ(s.shared->acknowledged_close, 1u);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(s.desktop->destroyed, 0);
  EXPECT_FALSE(s.shared->close_now);

  // The artist stayed; the next request is a new event with a new id.
  EXPECT_FALSE(handle_close_request(s.shared));
  // The second request gets id 2 and is the only event after id 1.
  EXPECT_EQ(ids_of(events_after(s, "1")), (std::vector<std::uint64_t>{2}));
  ASSERT_TRUE(c.Post("/api/app/ack", "", "text/plain"));
  auto now = c.Post("/api/app/close-now", "", "text/plain");
  ASSERT_TRUE(now);
  EXPECT_EQ(body_json(now), json({{"ok", true}}));
  EXPECT_TRUE(s.shared->close_now);
  EXPECT_EQ(s.desktop->destroyed, 1);
  // The close-now call destroyed the window; nothing destroys it again afterwards.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(s.desktop->destroyed, 1);
}

// A second close request while the first was answered must not let the
// first request's timer close the window: each timer checks its own request.
TEST(DesktopEvents, EachCloseTimerChecksOnlyItsOwnRequest) {
  Timings t = short_poll(100ms);
  t.close_grace = 400ms;
  TestServer s(t);
  auto c = s.client();
  // Request 1's timer fires near 400 ms and request 2's near 600 ms. Each request was acked before
  // its timer fired, so neither timer closes the window.
  EXPECT_FALSE(handle_close_request(s.shared));          // request 1 at 0 ms
  ASSERT_TRUE(c.Post("/api/app/ack?id=1", "", "text/plain"));
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(handle_close_request(s.shared));          // request 2 at 200 ms
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(c.Post("/api/app/ack?id=2", "", "text/plain"));
  std::this_thread::sleep_for(600ms);                     // both timers have run
  EXPECT_EQ(s.desktop->destroyed, 0);
  EXPECT_FALSE(s.shared->close_now);

  // An answer to request 3 only: request 4's timer still closes the window.
  EXPECT_FALSE(handle_close_request(s.shared));
  EXPECT_FALSE(handle_close_request(s.shared));
  ASSERT_TRUE(c.Post("/api/app/ack?id=3", "", "text/plain"));
  EXPECT_EQ(s.shared->acknowledged_close, 3u);
  std::this_thread::sleep_for(700ms);
  EXPECT_EQ(s.desktop->destroyed, 1);
}

TEST(DesktopEvents, AckWithoutAUsableIdAnswersEveryRequestSoFar) {
  TestServer s;
  auto c = s.client();
  for (int i = 0; i < 3; ++i) push_event(*s.shared, {{"type", "close-request"}});
  // An id no request has yet cannot answer a future one.
  ASSERT_TRUE(c.Post("/api/app/ack?id=99", "", "text/plain"));
  EXPECT_EQ(s.shared->acknowledged_close, 3u);
  push_event(*s.shared, {{"type", "close-request"}});
  for (const char* target : {"/api/app/ack?id=x", "/api/app/ack"}) {
    // The count is reset before each target, so each one alone must raise it to all four requests.
    s.shared->acknowledged_close = 0;
    ASSERT_TRUE(c.Post(target, "", "text/plain"));
    EXPECT_EQ(s.shared->acknowledged_close, 4u) << target;
  }
  // An older id never takes an answer back.
  ASSERT_TRUE(c.Post("/api/app/ack?id=2", "", "text/plain"));
  EXPECT_EQ(s.shared->acknowledged_close, 4u);
}
