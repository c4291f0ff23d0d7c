// Splitting a project file into its pictures' bytes and its structure.
#include "server/project_parts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "test_base64.h"
#include "test_server.h"

using nlohmann::json;
using ombrel::server::project_parts;
using namespace ombrel::testing;

namespace {

struct PartsFrame {
  char kind;
  std::string type;
  std::string data;
};

// The frames of a parts answer; a frame cut short fails the test.
std::vector<PartsFrame> parts_frames_of(const std::string& body) {
  std::vector<PartsFrame> frames;
  std::size_t at = 0;
  while (at < body.size()) {
    EXPECT_LE(at + 6, body.size()) << "a frame head cut short";
    if (at + 6 > body.size()) break;
    const auto type_length = static_cast<unsigned char>(body[at + 1]);
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i)
      length = (length << 8) | static_cast<unsigned char>(body[at + 2 + static_cast<std::size_t>(i)]);
    EXPECT_LE(at + 6 + type_length + length, body.size()) << "a frame cut short";
    if (at + 6 + type_length + length > body.size()) break;
    frames.push_back({body[at], body.substr(at + 6, type_length), body.substr(at + 6 + type_length, length)});
    at += 6 + type_length + length;
  }
  return frames;
}

// Bytes 0, 1, 2, ... of the given count, and their base64.
std::string parts_counting_bytes(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(i * 7 % 256);
  return s;
}

const std::string kPartsMark = "0123abcd";
std::string parts_marker(int n) { return std::string(1, '\0') + kPartsMark + ":" + std::to_string(n); }

}  // namespace

// Each layer's data URL leaves the structure as its bytes, in file order,
// and the structure parses to the file with the marks in their places.
TEST(ProjectParts, PicturesLeaveAsBytesAndTheStructureKeepsTheRest) {
  const std::string a = parts_counting_bytes(3000), b = parts_counting_bytes(1001), c = parts_counting_bytes(2002);
  const json file = {
      {"thumb", "data:image/jpeg;base64," + base64_of(a)},  // not a "png" member: stays
      {"width", 40},
      {"layers",
       {{{"name", "png"}, {"png", "data:image/png;base64," + base64_of(a)}},
        {{"name", "b"}, {"png", "data:image/png;base64," + base64_of(b)}},
        {{"name", "c \"quoted\""}, {"png", "DATA:image/webp;x=y;BASE64," + base64_of(c)}}}},
  };
  const auto frames = parts_frames_of(project_parts(file.dump(), kPartsMark));
  ASSERT_EQ(frames.size(), 4u);
  const std::vector<std::pair<std::string, std::string>> pictures = {
      {"image/png", a}, {"image/png", b}, {"image/webp", c}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(frames[i].kind, 'P') << i;
    EXPECT_EQ(frames[i].type, pictures[i].first) << i;
    EXPECT_TRUE(frames[i].data == pictures[i].second) << i << ": the bytes differ";
  }
  EXPECT_EQ(frames[3].kind, 'S');
  EXPECT_EQ(frames[3].type, "application/json");
  json expected = file;
  for (int i = 0; i < 3; ++i) expected["layers"][static_cast<std::size_t>(i)]["png"] = parts_marker(i);
  EXPECT_EQ(json::parse(frames[3].data), expected);
}

// Values that are not plain base64 data URLs of a "png" member stay in the
// structure as they were, for the page to read or refuse as before.
TEST(ProjectParts, WhatIsNotAPlainBase64PictureStaysInTheText) {
  const std::string data = base64_of(parts_counting_bytes(900));
  const std::string pad(600, 'A');
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"short", R"({"png":"data:image/png;base64,AAAA"})"},
      {"escaped", R"({"png":"data:image\/png;base64,)" + data + "\"}"},
      {"an escaped key", R"({"p\u006eg":"data:image/png;base64,)" + data + "\"}"},
      {"another key", R"({"pngs":"data:image/png;base64,)" + data + "\"}"},
      {"a key ending in png", R"({"xpng":"data:image/png;base64,)" + data + "\"}"},
      {"not base64", R"({"png":"data:image/png,)" + pad + "\"}"},
      {"not a data URL", R"({"png":")" + pad + "\"}"},
      {"its head too long", R"({"png":"data:image/png;)" + std::string(300, 'x') + ";base64," + data + "\"}"},
      {"white space inside", R"({"png":"data:image/png;base64,)" + data.substr(0, 40) + " " + data.substr(40) + "\"}"},
      {"padding inside", R"({"png":"data:image/png;base64,AA==)" + data + "\"}"},
      {"one character past a group", R"({"png":"data:image/png;base64,)" + data + "A\"}"},
      {"three padding characters", R"({"png":"data:image/png;base64,)" + data.substr(0, 598) + "A===\"}"},
      {"the key as a value", R"(["png","data:image/png;base64,)" + data + "\"]"},
  };
  for (const auto& k : cases) {
    const auto frames = parts_frames_of(project_parts(k.file, kPartsMark));
    ASSERT_EQ(frames.size(), 1u) << k.what;
    EXPECT_EQ(frames[0].kind, 'S') << k.what;
    EXPECT_EQ(frames[0].data, k.file) << k.what;
  }
}

// Unpadded ends and white space around the colon are taken, as the page's
// own reader takes them; a file cut inside a picture is split as far as it
// goes and keeps the rest as it was.
TEST(ProjectParts, LenientEndsSpacedKeysAndFilesCutShort) {
  for (const std::size_t n : {600u, 601u, 602u}) {
    std::string data = base64_of(parts_counting_bytes(n));
    while (data.back() == '=') data.pop_back();
    const auto frames = parts_frames_of(project_parts("{\"png\" :\n\t\"data:;base64," + data + "\"}", kPartsMark));
    ASSERT_EQ(frames.size(), 2u) << n;
    EXPECT_EQ(frames[0].type, "application/octet-stream");
    EXPECT_TRUE(frames[0].data == parts_counting_bytes(n)) << n;
    EXPECT_EQ(frames[1].data, "{\"png\" :\n\t\"\\u0000" + kPartsMark + ":0\"}");
  }
  const std::string whole = R"({"layers":[{"png":"data:image/png;base64,)" +
                            base64_of(parts_counting_bytes(600)) + R"("},{"png":"data:image/png;base64,)" +
                            base64_of(parts_counting_bytes(900));
  for (const std::size_t cut : {whole.size(), whole.size() - 10, std::size_t{30}}) {
    const std::string file = whole.substr(0, cut);
    const auto frames = parts_frames_of(project_parts(file, kPartsMark));
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back().kind, 'S');
    EXPECT_EQ(frames.size(), cut > 900 ? 2u : 1u) << cut;
    EXPECT_EQ(frames.back().data.substr(frames.back().data.size() - 20), file.substr(file.size() - 20)) << cut;
  }
}

// The route reads a stored project as its parts, with a mark of its own at
// each answer, and refuses missing, unreadable and broken files, names
// that would leave the projects folder, and requests without the key.
TEST(ProjectParts, TheRouteAnswersAStoredProjectAndClearErrors) {
  TestServer s;
  auto c = s.client();
  const std::string picture = parts_counting_bytes(5000);
  const std::string file =
      json{{"thumb", "data:image/jpeg;base64,AAAA"},
           {"width", 4},
           {"height", 2},
           {"layers", {{{"name", "a"}, {"png", "data:image/png;base64," + base64_of(picture)}}}}}
          .dump();
  ASSERT_EQ(c.Post("/api/project?name=Sky%3A+Day%2FNight%3F", file, "application/json")->status, 200);
  auto r = c.Get("/api/project/parts?name=Sky%3A+Day%2FNight%3F");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), ombrel::server::kPartsType);
  EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store");
  const std::string mark = r->get_header_value("X-Ombrel-Mark");
  EXPECT_EQ(mark.size(), 16u);
  const auto frames = parts_frames_of(r->body);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_TRUE(frames[0].data == picture) << "the picture's bytes differ";
  json expected = json::parse(file);
  expected["layers"][0]["png"] = std::string(1, '\0') + mark + ":0";
  EXPECT_EQ(json::parse(frames[1].data), expected);
  EXPECT_NE(c.Get("/api/project/parts?name=Sky%20DayNight")->get_header_value("X-Ombrel-Mark"), mark);

  // A valid project beside the projects folder and one at the root of the
  // temporary folder: no name reaches them.
  write_file(s.projects().parent_path() / "secret.brv", file);
  write_file(s.root.path() / "secret.brv", file);
  write_file(s.projects() / "Broken.brv", R"({"width":3,"layers":[{"png":"data:image/png;base64,AAAA")");
  fs::create_directories(s.projects() / "Folder.brv");
  struct Case {
    std::string name;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"ghost", "not found"},
      {"..%2Fsecret", "not found"},
      {"..%2F..%2F..%2Fsecret", "not found"},
      {(s.root.path() / "secret").string(), "not found"},
      {"Folder", std::make_error_code(std::errc::is_a_directory).message()},
      {"Broken", "not valid project data: "},
  };
  for (const auto& k : cases) {
    auto bad = c.Get("/api/project/parts?name=" + k.name);
    ASSERT_TRUE(bad) << k.name;
    EXPECT_EQ(bad->status, 500) << k.name;
    const std::string error = json::parse(bad->body).value("error", "");
    EXPECT_EQ(error.substr(0, k.error.size()), k.error) << k.name;
    EXPECT_GT(error.size(), k.error == "not valid project data: " ? k.error.size() : 0u) << k.name;
  }
  auto stranger = s.keyless_client().Get("/api/project/parts?name=Sky%20DayNight");
  ASSERT_TRUE(stranger);
  EXPECT_EQ(stranger->status, 403);
  EXPECT_EQ(json::parse(stranger->body), json({{"error", "missing or wrong key"}}));
}
