// The real server on 127.0.0.1 with temporary folders, spoken to over HTTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "app/settings.h"
#include "test_server.h"
#include "util/text.h"
#include "util/time_format.h"

using namespace ombrel;
using namespace ombrel::testing;
using nlohmann::json;

namespace {

// Builds a small project's JSON text. `tag` tells bodies apart and `padding` adds a "pad" string
// of x's to make a body large. Calling it twice with the same arguments gives the same text, so
// tests compare files to a fresh call byte for byte.
std::string project_body(const std::string& tag, std::size_t padding = 0) {
  return json{{"thumb", "data:image/jpeg;base64,AAAA"}, {"width", 64}, {"height", 32}, {"tag", tag},
              {"pad", std::string(padding, 'x')}}
      .dump();
}

}  // namespace

TEST(Server, ServesPageFilesWithTheirTypes) {
  TestServer s;
  auto c = s.client();
  auto r = c.Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // The doubled slash and the explicit index.html serve the same body as "/".
  auto again = c.Get("//index.html");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, r->body);
}

TEST(Server, PageFilesAreRevalidatedByTheirHashAndApiAnswersAreNotKept) {
  TestServer s;
  auto c = s.client();
  for (const char* path : {"/", "/style.css", "/js/main.js"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-cache") << path;
    const std::string etag = r->get_header_value("ETag");
    // 34 characters are 32 characters inside two quotes, which rules out a weak W/ tag.
    ASSERT_EQ(etag.size(), 34u) << path << ": a quoted hash, not a weak tag";
    EXPECT_EQ(etag.front(), '"');

    // Sending back the tag just received must give 304 with an empty body, repeating the same ETag
    // and no-cache.
    auto same = c.Get(path, {{"If-None-Match", etag}});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->status, 304) << path;
    EXPECT_EQ(same->body, "") << path;
    EXPECT_EQ(same->get_header_value("ETag"), etag);
    EXPECT_EQ(same->get_header_value("Cache-Control"), "no-cache");

    // A tag that differs from the file's current one gets the full body again.
    auto changed = c.Get(path, {{"If-None-Match", "\"0123\""}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200) << path;
    EXPECT_EQ(changed->body, r->body) << path;
  }
  EXPECT_NE(c.Get("/")->get_header_value("ETag"), c.Get("/style.css")->get_header_value("ETag"));
  // API answers and the 404 for a missing file never give 304, even for "*", and carry no-store
  // with no ETag.
  for (const char* path : {"/api/settings", "/api/projects", "/no-such-file.js"}) {
    auto r = c.Get(path, {{"If-None-Match", "*"}});
    ASSERT_TRUE(r) << path;
    EXPECT_NE(r->status, 304) << path;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store") << path;
    EXPECT_EQ(r->get_header_value("ETag"), "") << path;
  }
}

#ifdef OMBREL_PAGE_BUNDLED
TEST(Server, TheServedPageLoadsItsModulesAsOneBundledScript) {
  TestServer s;
  auto c = s.client();
  auto page = c.Get("/");
  ASSERT_TRUE(page);
  const std::string html = page->body;
  // One script, at an address carrying its hash, which may be kept without
  // asking again; nothing else for the page to fetch or map.
  const std::string mark = "<script type=\"module\" src=\"";
  // The script mark must occur exactly once: the second find starts just past the first.
  const std::size_t at = html.find(mark);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(html.find(mark, at + 1), std::string::npos);
  const std::size_t start = at + mark.size();
  const std::string address = html.substr(start, html.find('"', start) - start);
  // rfind with position 0 tests that the address starts with the bundle path and its version
  // query.
  ASSERT_EQ(address.rfind("js/main.bundle.js?v=", 0), 0u) << address;
  EXPECT_EQ(html.find("modulepreload"), std::string::npos);
  EXPECT_EQ(html.find("importmap"), std::string::npos);
  auto bundle = c.Get("/" + address);
  ASSERT_TRUE(bundle);
  EXPECT_EQ(bundle->status, 200);
  EXPECT_EQ(bundle->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(bundle->get_header_value("Cache-Control"), "max-age=31536000, immutable");
  // It holds the modules main.js imports instead of importing them.
  EXPECT_EQ(bundle->body.find("from \"./"), std::string::npos);
  EXPECT_EQ(bundle->body.find("from './"), std::string::npos);
  EXPECT_NE(bundle->body.find("ombrel: booted"), std::string::npos);
  // The modules themselves are still served: the workers load theirs.
  for (const char* module : {"/js/main.js", "/js/core/png-worker.js", "/js/core/png-encode.js"}) {
    auto r = c.Get(module);
    ASSERT_TRUE(r) << module;
    EXPECT_EQ(r->status, 200) << module;
  }
}
#endif

// The page that loads its modules one by one: "/" unless the build bundled
// them, else "/?modules".
TEST(Server, TheServedPagePreloadsEveryModuleItLoads) {
  TestServer s;
  auto c = s.client();
#ifdef OMBREL_PAGE_BUNDLED
  auto page = c.Get("/?modules");
#else
  auto page = c.Get("/");
#endif
  ASSERT_TRUE(page);
  const std::string html = page->body;
  // The preload links must sit inside the head, before "</head>".
  ASSERT_LT(html.find("modulepreload"), html.find("</head>"));
  // Every link names a module the server has, main.js and its first import among them.
  const std::string mark = "<link rel=\"modulepreload\" href=\"";
  std::vector<std::string> links;
  // Collects each link's href text up to its closing quote; searching from at + 1 moves past the
  // current match.
  for (std::size_t at = html.find(mark); at != std::string::npos; at = html.find(mark, at + 1)) {
    const std::size_t start = at + mark.size();
    links.push_back(html.substr(start, html.find('"', start) - start));
  }
  // Each at the address the import map gives it, which carries its hash and
  // may be kept without asking again.
  const std::size_t map_at = html.find("<script type=\"importmap\">");
  ASSERT_NE(map_at, std::string::npos);
  // The import map must precede the first preload link.
  EXPECT_LT(map_at, html.find(mark)) << "the map must come before the first module";
  const auto path_of = [](const std::string& link) { return link.substr(0, link.find('?')); };
  std::vector<std::string> paths;
  for (const auto& link : links) {
    paths.push_back(path_of(link));
    // The map must hold an entry mapping the plain path to the versioned link, such as
    // "/js/main.js" to "/js/main.js?v=...".
    EXPECT_NE(html.find("\"/" + paths.back() + "\": \"/" + link + "\""), std::string::npos) << link;
    auto r = c.Get("/" + link);
    ASSERT_TRUE(r) << link;
    EXPECT_EQ(r->status, 200) << link;
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/javascript; charset=utf-8") << link;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "max-age=31536000, immutable") << link;
    // The versioned address and the plain path must serve identical bytes.
    EXPECT_EQ(r->body, c.Get("/" + paths.back())->body) << link;
  }
  EXPECT_NE(std::find(paths.begin(), paths.end(), "js/main.js"), paths.end());
  EXPECT_NE(std::find(paths.begin(), paths.end(), "js/state.js"), paths.end());
  // Takes the versioned address of main.js by position, because links and paths were filled in the
  // same order.
  const std::string main_link = links[std::find(paths.begin(), paths.end(), "js/main.js") - paths.begin()];
  EXPECT_NE(html.find("<script type=\"module\" src=\"" + main_link + "\">"), std::string::npos);

  // Another version of a file (a page from an older build) is served as it
  // is now, but asked for again next time.
  for (const char* version : {"?v=0123456789abcdef", "?v=", "?v=x"}) {
    auto r = c.Get(std::string("/js/main.js") + version);
    ASSERT_TRUE(r) << version;
    EXPECT_EQ(r->status, 200) << version;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-cache") << version;
  }
}

TEST(Server, AnswersUnknownThingsWithNotFound) {
  TestServer s;
  auto c = s.client();
  // A trailing slash after /api/projects is its own unknown route.
  for (const char* path : {"/no-such-style.css", "/api/nothing", "/api/projects/"}) {
    auto r = c.Get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 404) << path;
    EXPECT_EQ(body_json(r), json({{"error", "not found"}})) << path;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
  }
  // HEAD and PUT are not routed, so "/" and /api/projects answer 404 to them.
  auto head = c.Head("/");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 404);
  auto put = c.Put("/api/projects", "", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 404);
}

TEST(Server, RefusesForeignOriginsAndRebindingHosts) {
  TestServer s;
  auto c = s.client();
  const std::string own = "http://127.0.0.1:" + std::to_string(s.port);
  struct Case {
    httplib::Headers headers;
    int status;
  };
  // The allowed origins use the server's own port; any other port, "null", another name, or
  // another name in Host gives 403.
  const std::vector<Case> cases = {
      {{{"Origin", own}}, 200},
      {{{"Origin", "http://localhost:" + std::to_string(s.port)}}, 200},
      {{{"Origin", "http://127.0.0.1:1"}}, 403},
      {{{"Origin", "null"}}, 403},
      {{{"Origin", "http://evil.example"}}, 403},
      {{{"Host", "evil.example:" + std::to_string(s.port)}}, 403},
  };
  for (const auto& k : cases) {
    auto r = c.Get("/api/settings", k.headers);
    ASSERT_TRUE(r);
    // The case is labelled by its only header's value.
    EXPECT_EQ(r->status, k.status) << k.headers.begin()->second;
    if (k.status == 403) {
      EXPECT_EQ(body_json(r), json({{"error", "forbidden"}}));
    }
  }
  // A refused save writes nothing.
  auto r = c.Post("/api/project?name=x", {{"Origin", "http://evil.example"}}, project_body("a"), "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  EXPECT_FALSE(fs::exists(s.projects() / "x.brv"));
}

TEST(Projects, SaveLoadAndList) {
  TestServer s;
  auto c = s.client();
  const std::string body = project_body("sky");
  auto saved = c.Post("/api/project?name=Sky%3A+Day%2FNight%3F", body, "application/json");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 200) << saved->body;
  // The name decodes to "Sky: Day/Night?"; the colon, slash and question mark are dropped, leaving
  // "Sky DayNight".
  const fs::path file = s.projects() / "Sky DayNight.brv";
  EXPECT_EQ(body_json(saved), json({{"ok", true}, {"path", file.string()}}));
  EXPECT_EQ(read_file(file), body);

  // Loading uses the cleaned name, not the one given at save time.
  auto loaded = c.Get("/api/project?name=Sky%20DayNight");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->status, 200);
  EXPECT_EQ(loaded->body, body);
  EXPECT_EQ(loaded->get_header_value("Content-Type"), "application/json");

  // Older files, a file with another extension and a folder are in the folder too.
  write_file(s.projects() / "OLD.BRV", R"({"width": 5,"height":6})");
  // Backdated 48 hours so the listing's newest-first order is fixed regardless of timing.
  fs::last_write_time(s.projects() / "OLD.BRV", fs::file_time_type::clock::now() - std::chrono::hours(48));
  write_file(s.projects() / "notes.txt", "x");
  fs::create_directories(s.projects() / "folder.brv");
  auto listed = c.Get("/api/projects");
  ASSERT_TRUE(listed);
  const json list = body_json(listed);
  EXPECT_EQ(list["folder"], s.projects().string());
  // Only regular files ending in .brv, in any case, are listed: OLD.BRV counts, while notes.txt
  // and the folder.brv directory do not.
  ASSERT_EQ(list["projects"].size(), 2u);
  EXPECT_EQ(list["projects"][0]["name"], "Sky DayNight");
  EXPECT_EQ(list["projects"][0]["thumb"], "data:image/jpeg;base64,AAAA");
  EXPECT_EQ(list["projects"][0]["width"], 64);
  EXPECT_EQ(list["projects"][0]["height"], 32);
  EXPECT_EQ(list["projects"][0]["size"], body.size());
  EXPECT_EQ(list["projects"][1]["name"], "OLD");
  // Members a file lacks are reported as null for thumb and 0 for width, while present ones such
  // as height 6 are kept.
  EXPECT_EQ(list["projects"][1]["thumb"], nullptr);
  EXPECT_EQ(list["projects"][1]["width"], 0);
  EXPECT_EQ(list["projects"][1]["height"], 6);
  EXPECT_LT(list["projects"][1]["modified"].get<std::int64_t>(), list["projects"][0]["modified"].get<std::int64_t>());
}

TEST(Projects, RefusesBodiesThatAreNotJson) {
  TestServer s;
  auto c = s.client();
  auto r = c.Post("/api/project?name=cat", "{not json", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  const std::string error = body_json(r)["error"];
  EXPECT_EQ(error.rfind("not valid project data: ", 0), 0u) << error;
  EXPECT_NE(error.find("line 1, column 3"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(s.projects() / "cat.brv"));
  // One rule for every route: what a save refuses, a rename refuses too.
  const std::vector<std::string> bodies = {
      std::string("{\"from\":\"a\",\"to\":\"b\"}\0trailing", 27),
      R"({"from":"a","to":"b","w":1e400})",
      "{\"from\":\"a\",\"to\":\"b\xff\"}",
  };
  for (const auto& body : bodies) {
    auto saved = c.Post("/api/project?name=cat", body, "application/json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 500) << body;
    const std::string message = body_json(saved)["error"];
    EXPECT_EQ(message.rfind("not valid project data: ", 0), 0u) << message;
    EXPECT_FALSE(fs::exists(s.projects() / "cat.brv")) << body;
    // Re-created each round so the rename always has an existing source.
    write_file(s.projects() / "a.brv", "{}");
    auto renamed = c.Post("/api/project/rename", body, "application/json");
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->status, 500) << body;
    // 24 is the length of "not valid project data: ": the rename answers the same parser message
    // without that prefix.
    EXPECT_EQ(body_json(renamed)["error"], message.substr(24)) << body;
    EXPECT_TRUE(fs::exists(s.projects() / "a.brv")) << body;
  }
  // A missing project is answered with 500 and "not found", not 404.
  auto missing = c.Get("/api/project?name=ghost");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 500);
  EXPECT_EQ(body_json(missing), json({{"error", "not found"}}));
}

TEST(Projects, BackupsKeepFivePerProject) {
  TestServer s;
  auto c = s.client();
  const fs::path backups = s.projects() / "Backups";
  // Six Cat backups with stamps ending 0000 to 0005, plus three for "Cat 2". Those share the "Cat
  // " prefix and must not be counted as Cat's.
  for (int m = 0; m < 6; ++m) write_file(backups / ("Cat 20200101000" + std::to_string(m) + ".brv"), "{}");
  for (int m = 0; m < 3; ++m) write_file(backups / ("Cat 2 20200101000" + std::to_string(m) + ".brv"), "{}");
  // Six old backups plus the new one make seven; keeping five removes the two oldest (0000 and
  // 0001).
  auto r = c.Post("/api/project?name=Cat&backup=1", project_body("c"), "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const std::string today = util::local_stamp_minutes(std::chrono::system_clock::now()).substr(0, 8);
  std::vector<std::string> cat, cat2;
  for (const auto& e : fs::directory_iterator(backups)) {
    const std::string n = e.path().filename().string();
    (n.rfind("Cat 2 ", 0) == 0 ? cat2 : cat).push_back(n);
  }
  std::sort(cat.begin(), cat.end());
  ASSERT_EQ(cat.size(), 5u);
  EXPECT_EQ(cat[0], "Cat 202001010002.brv");  // the two oldest are gone
  // The stamps sort as text, so cat[4] is the new backup. substr(4, 8) skips "Cat " and compares
  // the first eight stamp characters with today's.
  EXPECT_EQ(cat[4].substr(4, 8), today);
  EXPECT_EQ(read_file(backups / cat[4]), project_body("c"));
  EXPECT_EQ(cat2.size(), 3u);
  // The backup may share the saved file: the next save must not change it.
  ASSERT_EQ(c.Post("/api/project?name=Cat", project_body("newer"), "application/json")->status, 200);
  EXPECT_EQ(read_file(backups / cat[4]), project_body("c"));
  EXPECT_EQ(read_file(s.projects() / "Cat.brv"), project_body("newer"));
  // Without "backup" nothing is added.
  ASSERT_TRUE(c.Post("/api/project?name=Dog", project_body("d"), "application/json"));
  // Only Dog was saved without backup, so no backup name may start with "Dog".
  for (const auto& e : fs::directory_iterator(backups)) EXPECT_NE(e.path().filename().string().rfind("Dog", 0), 0u);
}

TEST(Projects, ConcurrentSavesOfOneProjectNeverMix) {
  TestServer s;
  constexpr int kWriters = 8;
  std::vector<std::string> bodies;
  // The padding lengths 200000 + i*997 give each writer a large body of its own length, so a file
  // mixing two writes cannot equal any one body.
  for (int i = 0; i < kWriters; ++i) bodies.push_back(project_body("writer" + std::to_string(i), 200000 + i * 997));
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round) {
        // Each thread makes its own client rather than sharing one across threads.
        auto c = s.client();
        auto r = c.Post("/api/project?name=race", bodies[i], "application/json");
        if (r && r->status == 200) ++ok;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, kWriters * 3);
  const std::string final_body = read_file(s.projects() / "race.brv");
  EXPECT_TRUE(json::accept(final_body));
  // The final file must be exactly one writer's whole body.
  EXPECT_NE(std::find(bodies.begin(), bodies.end(), final_body), bodies.end());
  // Every entry must be a .brv file, so no partial or temporary file is left after the saves.
  for (const auto& e : fs::directory_iterator(s.projects())) {
    EXPECT_EQ(e.path().extension(), ".brv") << "left behind: " << e.path();
  }
}

TEST(Projects, TrashMovesTheFileAndASecondTimeFails) {
  TestServer s;
  auto c = s.client();
  ASSERT_TRUE(c.Post("/api/project?name=Cat", project_body("c"), "application/json"));
  auto r = c.Delete("/api/project?name=Cat");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_FALSE(fs::exists(s.projects() / "Cat.brv"));
  int trashed = 0;
  // The deleted file sits in .trash under a name starting "Cat-", with its content intact.
  for (const auto& e : fs::directory_iterator(s.projects() / ".trash")) {
    const std::string n = e.path().filename().string();
    EXPECT_EQ(n.rfind("Cat-", 0), 0u) << n;
    EXPECT_EQ(read_file(e.path()), project_body("c"));
    ++trashed;
  }
  EXPECT_EQ(trashed, 1);
  auto again = c.Delete("/api/project?name=Cat");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 500);
  // Deleting again fails with the system's "no such file" message.
  EXPECT_EQ(body_json(again)["error"], std::error_code(ENOENT, std::generic_category()).message());
}

TEST(Projects, RenameRules) {
  TestServer s;
  auto c = s.client();
  const auto rename = [&](const std::string& from, const std::string& to) {
    return c.Post("/api/project/rename", json{{"from", from}, {"to", to}}.dump(), "application/json");
  };
  ASSERT_TRUE(c.Post("/api/project?name=cat", project_body("cat"), "application/json"));
  ASSERT_TRUE(c.Post("/api/project?name=dog", project_body("dog"), "application/json"));

  auto taken = rename("cat", "dog");
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->status, 409);
  EXPECT_EQ(body_json(taken), json({{"error", "A project with that name already exists."}}));

  // A rename that changes only case succeeds while no second file exists.
  auto case_only = rename("cat", "Cat");
  ASSERT_TRUE(case_only);
  EXPECT_EQ(case_only->status, 200);
  EXPECT_EQ(read_file(s.projects() / "Cat.brv"), project_body("cat"));

  // Two projects that differ only in case are two projects on this disk:
  // renaming one onto the other must not overwrite it.
  ASSERT_TRUE(c.Post("/api/project?name=cat", project_body("lower"), "application/json"));
  // Once both cat.brv and Cat.brv exist, the rename is refused with 409 and both files keep their
  // content.
  auto clash = rename("cat", "Cat");
  ASSERT_TRUE(clash);
  EXPECT_EQ(clash->status, 409);
  EXPECT_EQ(read_file(s.projects() / "Cat.brv"), project_body("cat"));
  EXPECT_EQ(read_file(s.projects() / "cat.brv"), project_body("lower"));

  // A missing source and a body that is not JSON both answer 500.
  auto missing = rename("ghost", "spirit");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 500);
  auto bad = c.Post("/api/project/rename", "nope", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 500);
}

TEST(Settings, ReadChangeAndPersist) {
  TestServer s;
  auto c = s.client();
  auto read = c.Get("/api/settings");
  ASSERT_TRUE(read);
  EXPECT_EQ(body_json(read), json({{"projectsFolder", s.folders.default_folder.string()},
                                   {"defaultFolder", s.folders.default_folder.string()}}));

  const fs::path wanted = s.root.path() / "new" / "place";
  // The new folder is created, made canonical, and written to the settings file as JSON indented
  // by 2. read_projects_folder then reads it back.
  auto changed = c.Post("/api/settings", json{{"projectsFolder", wanted.string()}}.dump(), "application/json");
  ASSERT_TRUE(changed);
  ASSERT_EQ(changed->status, 200) << changed->body;
  const fs::path canonical = fs::canonical(wanted);
  EXPECT_EQ(body_json(changed), json({{"projectsFolder", canonical.string()}}));
  EXPECT_EQ(s.projects(), canonical);
  EXPECT_EQ(read_file(s.folders.settings_path), json({{"projectsFolder", canonical.string()}}).dump(2));
  EXPECT_EQ(read_projects_folder(s.folders.settings_path, "/default"), canonical);

  // Empty or non-text values change nothing.
  for (const char* body : {R"({"projectsFolder":""})", R"({"projectsFolder":5})", "{}"}) {
    auto r = c.Post("/api/settings", body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(body_json(r), json({{"projectsFolder", canonical.string()}})) << body;
  }
  auto bad = c.Post("/api/settings", "[", "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 500);
  // A folder that cannot be created changes nothing.
  write_file(s.root.path() / "file", "x");
  auto blocked = c.Post("/api/settings", json{{"projectsFolder", (s.root.path() / "file" / "sub").string()}}.dump(),
                        "application/json");
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->status, 500);
  EXPECT_EQ(s.projects(), canonical);
}

TEST(Settings, FileFallbacks) {
  TempFolder t;
  const fs::path file = t.path() / "settings.json";
  struct Case {
    std::string content;
    fs::path expected;
  };
  // The default is used when the value is not text, the file is not JSON, or the top level is not
  // an object. Text is taken even when that folder does not exist.
  const std::vector<Case> cases = {
      {R"({"projectsFolder": 5})", "/default"},
      {"not json", "/default"},
      {R"(["/x"])", "/default"},
      {R"({"projectsFolder": "/does/not/exist"})", "/does/not/exist"},
  };
  for (const auto& k : cases) {
    write_file(file, k.content);
    EXPECT_EQ(read_projects_folder(file, "/default"), k.expected) << k.content;
  }
  // A missing settings file also gives the default.
  EXPECT_EQ(read_projects_folder(t.path() / "missing.json", "/default"), "/default");
}

TEST(Export, StoresDecodedPictures) {
  TestServer s;
  auto c = s.client();
  struct Case {
    std::string name, ext, data, file, bytes;
  };
  // The name loses its colon. "jpeg" is saved as .png while jpg and webp are kept and "PNG" is
  // lowered. A data URL head and surrounding white space are stripped, and empty data writes an
  // empty file.
  const std::vector<Case> cases = {
      {"My: pic", "jpg", "data:image/jpeg;base64,Zm9v", "My pic.jpg", "foo"},
      {"a", "jpeg", "Zm9vYmFy", "a.png", "foobar"},
      {"b", "PNG", " \n Zg== \n", "b.png", "f"},
      {"c", "webp", "", "c.webp", ""},
  };
  for (const auto& k : cases) {
    auto r = c.Post("/api/export-png", json{{"name", k.name}, {"ext", k.ext}, {"data", k.data}}.dump(),
                    "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const fs::path file = s.projects() / "Exports" / k.file;
    EXPECT_EQ(body_json(r), json({{"ok", true}, {"path", file.string()}}));
    EXPECT_EQ(read_file(file), k.bytes);
  }
  // Each bad input answers 500 with the decoder's own message. For "base64,Zm9vY" the text up to
  // the comma is dropped, leaving five characters.
  const std::vector<std::pair<std::string, std::string>> bad_data = {
      {"base64,Zm9vY", "Invalid input length: 5"},
      {"data:image/png;base64,Zm9v!", "Invalid symbol 33, offset 4."},
      {"Zh==", "Invalid last symbol 104, offset 1."},
      {"Zm9", "Invalid padding"},
  };
  for (const auto& [data, message] : bad_data) {
    auto bad = c.Post("/api/export-png", json{{"name", "x"}, {"data", data}}.dump(), "application/json");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 500);
    EXPECT_EQ(body_json(bad), json({{"error", message}})) << data;
  }
  // No failed export leaves a file behind.
  EXPECT_FALSE(fs::exists(s.projects() / "Exports" / "x.png"));
}

TEST(Folders, PickAndShow) {
  TestServer s;
  auto c = s.client();
  // next_choice pairs an optional path with an error text: a path is answered as chosen, an empty
  // pair as null, and no path with a message as 500.
  s.desktop->next_choice = {fs::path("/chosen/place"), ""};
  auto picked = c.Post("/api/pick-folder", "ignored", "text/plain");
  ASSERT_TRUE(picked);
  EXPECT_EQ(body_json(picked), json({{"path", "/chosen/place"}}));
  EXPECT_EQ(s.desktop->last_title, "Choose where Ombrel keeps your projects");
  EXPECT_EQ(s.desktop->last_start, s.projects());
  s.desktop->next_choice = {};
  auto cancelled = c.Post("/api/pick-folder", "", "text/plain");
  ASSERT_TRUE(cancelled);
  EXPECT_EQ(body_json(cancelled), json({{"path", nullptr}}));
  s.desktop->next_choice = {std::nullopt, "no window"};
  auto failed = c.Post("/api/pick-folder", "", "text/plain");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 500);

  struct Case {
    std::string body;
    fs::path folder;
  };
  // Backups and Exports open those folders. "../.." and a body that is not JSON both fall back to
  // the projects folder, and each folder shown must exist afterwards.
  const std::vector<Case> cases = {
      {R"({"sub":"Backups"})", s.projects() / "Backups"},
      {R"({"sub":"Exports"})", s.projects() / "Exports"},
      {R"({"sub":"../.."})", s.projects()},
      {"not json", s.projects()},
  };
  for (const auto& k : cases) {
    auto r = c.Post("/api/open-folder", k.body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(body_json(r), json({{"ok", true}})) << k.body;
    EXPECT_EQ(s.desktop->shown_folder, k.folder) << k.body;
    EXPECT_TRUE(fs::is_directory(k.folder));
  }
}

TEST(Server, RefusesBodiesOverTheLimitBeforeAnyRoute) {
  TestServer s;
  auto c = s.client();
  const std::size_t too_big = server::kMaxBodyBytes + 1;
  const std::string chunk(1 << 20, ' ');
  // Streams one byte more than the limit in 1 MiB pieces; each write takes the least of the
  // requested length, the piece size and what remains.
  auto r = c.Post(
      "/api/project?name=huge", too_big,
      [&](size_t offset, size_t length, httplib::DataSink& sink) {
        sink.write(chunk.data(), std::min(length, std::min(chunk.size(), too_big - offset)));
        return true;
      },
      "application/json");
  // The server may close the connection before the body is sent, leaving no answer. When an answer
  // does come it must be 413 and name the limit.
  if (r) {
    EXPECT_EQ(r->status, 413);
    EXPECT_NE(r->body.find("300 MiB"), std::string::npos) << r->body;
  }
  EXPECT_FALSE(fs::exists(s.projects() / "huge.brv"));
}

TEST(Server, PortSearchSkipsPortsHeldByOthers) {
  // Another program holds a port: the search must see it as taken (the HTTP
  // library's own default would let both share it).
  server::HttpServer other(server::make_router());
  std::string error;
  // An empty preferred list with searching allowed binds some free port and returns it, or 0 with
  // `error` set.
  const std::uint16_t taken = other.bind({}, true, error);
  ASSERT_NE(taken, 0) << error;

  server::HttpServer refused(server::make_router());
  // With searching off, a port another server holds gives 0 and an error rather than sharing it.
  EXPECT_EQ(refused.bind({taken}, false, error), 0);
  EXPECT_FALSE(error.empty());

  server::HttpServer next(server::make_router());
  // With searching on, the held port is skipped for another.
  const std::uint16_t got = next.bind({taken}, true, error);
  EXPECT_NE(got, 0);
  EXPECT_NE(got, taken);
}

TEST(Startup, PortsAndFolders) {
  const auto ports = preferred_ports();
  ASSERT_EQ(ports.size(), 10u);
  EXPECT_EQ(ports.front(), 18460);
  EXPECT_EQ(ports.back(), 18469);
  TempFolder t;
  // The settings file names a folder other than the default Documents path, so the state must take
  // the file's value.
  Folders f{t.path() / "app", t.path() / "app" / "settings.json", t.path() / "Documents" / "Ombrel Projects", t.path()};
  write_file(f.settings_path, R"({"projectsFolder":"/elsewhere/art"})");
  auto shared = make_shared_state(f, 18460, std::make_shared<FakeDesktop>());
  EXPECT_EQ(shared->projects_folder(), fs::path("/elsewhere/art"));
  // A new state starts with no events, no close asked for and no close acknowledged.
  EXPECT_EQ(shared->next_event_id, 0u);
  EXPECT_FALSE(shared->close_now);
  EXPECT_EQ(shared->acknowledged_close, 0u);
}

// A read that fails answers the system's message, never an empty project.
TEST(Projects, AFailedReadAnswersTheSystemsMessage) {
  TestServer s;
  auto c = s.client();
  // A directory with a project's name makes the read fail with the system's is-a-directory
  // message.
  fs::create_directories(s.projects() / "Folder.brv");
  auto r = c.Get("/api/project?name=Folder");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(body_json(r), json({{"error", std::make_error_code(std::errc::is_a_directory).message()}}));
}

// Long names in scripts of three- and four-byte characters save, with their
// backups, under a clean name cut to fit the file system.
TEST(Projects, LongNamesInAnyScriptSaveWithTheirBackups) {
  TestServer s;
  auto c = s.client();
  // Each name is 80 characters of three or four bytes, so 240 or 320 bytes, over the 255-byte
  // limit checked below.
  for (const std::string piece : {"%E4%B8%AD", "%F0%9F%8E%A8"}) {
    std::string name;
    for (int i = 0; i < 80; ++i) name += piece;
    for (int round = 0; round < 2; ++round) {
      auto r = c.Post("/api/project?backup=1&name=" + name, project_body("long"), "application/json");
      ASSERT_TRUE(r);
      ASSERT_EQ(r->status, 200) << r->body;
      // The answer's path is UTF-8 text, turned back into a path before reading the file.
      const fs::path path = util::path_from_text(body_json(r)["path"].get<std::string>());
      EXPECT_LE(path.filename().string().size(), 255u);
      EXPECT_EQ(read_file(path), project_body("long"));
    }
  }
  std::size_t backups = 0;
  for (const auto& e : fs::directory_iterator(s.projects() / "Backups")) backups += e.is_regular_file();
  // Four saves with backup over two names leave two backups, one per name.
  EXPECT_EQ(backups, 2u);
}
