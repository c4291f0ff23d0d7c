// WebP made by the host from a PNG the page sends (canvases that cannot
// encode WebP): the conversion on its own, and through the export route.
#include <gtest/gtest.h>
#include <png.h>
#include <webp/decode.h>

#include <cstdint>
#include <vector>

#include "test_base64.h"
#include "test_server.h"
#include "util/webp_from_png.h"

using namespace ombrel;
using namespace ombrel::testing;
using nlohmann::json;

namespace {

constexpr int kW = 32;
constexpr int kH = 16;

// A 32 x 16 picture: the left half opaque orange, the right half see-through.
std::vector<uint8_t> half_orange() {
  std::vector<uint8_t> px(kW * kH * 4, 0);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW / 2; ++x) {
      uint8_t* p = &px[(y * kW + x) * 4];
      p[0] = 240, p[1] = 130, p[2] = 20, p[3] = 255;
    }
  }
  return px;
}

// The PNG file of RGBA pixels, written with libpng's simple API.
std::string png_of(const std::vector<uint8_t>& px, int w, int h) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = w;
  img.height = h;
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr));
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr));
  out.resize(size);
  return out;
}

// Decodes a WebP file to RGBA; empty when it is not one.
std::vector<uint8_t> decode_webp(const std::string& webp, int& w, int& h) {
  uint8_t* px = WebPDecodeRGBA(reinterpret_cast<const uint8_t*>(webp.data()), webp.size(), &w, &h);
  if (!px) return {};
  std::vector<uint8_t> out(px, px + w * h * 4);
  WebPFree(px);
  return out;
}

// Checks a decoded picture: orange on the left (lossy, so near the colour away
// from the edge), see-through on the right (alpha is kept exactly).
void expect_half_orange(const std::vector<uint8_t>& px) {
  ASSERT_EQ(px.size(), std::size_t(kW * kH * 4));
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = &px[(y * kW + x) * 4];
      if (x < kW / 2) {
        EXPECT_EQ(p[3], 255) << x << "," << y;
        if (x > kW / 2 - 4) continue;
        EXPECT_NEAR(p[0], 240, 12);
        EXPECT_NEAR(p[1], 130, 12);
        EXPECT_NEAR(p[2], 20, 12);
      } else {
        EXPECT_EQ(p[3], 0) << x << "," << y;
      }
    }
  }
}

bool is_webp(const std::string& b) {
  return b.size() > 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0;
}

}  // namespace

TEST(WebpFromPng, KeepsColoursAndTransparencyAndFollowsQuality) {
  const std::string png = png_of(half_orange(), kW, kH);
  ASSERT_TRUE(util::is_png(png));
  std::string webp, error;
  ASSERT_TRUE(util::webp_from_png(png, 0.92, webp, error)) << error;
  EXPECT_TRUE(is_webp(webp));
  int w = 0, h = 0;
  const auto px = decode_webp(webp, w, h);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  expect_half_orange(px);

  // A varied picture shrinks with the quality.
  std::vector<uint8_t> noisy(64 * 64 * 4);
  uint32_t x = 7;
  for (auto& b : noisy) b = uint8_t((x = x * 1664525 + 1013904223) >> 24);
  for (std::size_t i = 3; i < noisy.size(); i += 4) noisy[i] = 255;
  std::string low, high;
  ASSERT_TRUE(util::webp_from_png(png_of(noisy, 64, 64), 0.1, low, error));
  ASSERT_TRUE(util::webp_from_png(png_of(noisy, 64, 64), 1.0, high, error));
  EXPECT_LT(low.size(), high.size());
}

TEST(WebpFromPng, RefusesWhatIsNotAPng) {
  const std::string png = png_of(half_orange(), kW, kH);
  for (const std::string& bad : {std::string("not a picture"), png.substr(0, 40), std::string()}) {
    std::string webp, error;
    EXPECT_FALSE(util::webp_from_png(bad, 0.9, webp, error));
    EXPECT_NE(error.find("isn't a readable PNG"), std::string::npos) << error;
  }
  EXPECT_FALSE(util::is_png("GIF89a"));
}

TEST(Export, TurnsAPngSentAsWebpIntoAWebp) {
  TestServer s;
  auto c = s.client();
  const std::string png = png_of(half_orange(), kW, kH);
  struct Case {
    json body;
    bool converted;
  };
  const std::vector<Case> cases = {
      {{{"name", "a"}, {"ext", "webp"}, {"data", "data:image/png;base64," + base64_of(png)}, {"quality", 0.5}}, true},
      {{{"name", "a"}, {"ext", "webp"}, {"data", "data:image/png;base64," + base64_of(png)}}, true},
      {{{"name", "a"}, {"ext", "webp"}, {"data", "data:image/png;base64," + base64_of(png)}, {"quality", "x"}}, true},
      // a PNG exported as PNG stays a PNG
      {{{"name", "a"}, {"ext", "png"}, {"data", "data:image/png;base64," + base64_of(png)}}, false},
  };
  for (const auto& k : cases) {
    auto r = c.Post("/api/export-png", k.body.dump(), "application/json");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const std::string file = read_file(json::parse(r->body)["path"].get<std::string>());
    if (!k.converted) {
      EXPECT_EQ(file, png);
      continue;
    }
    EXPECT_TRUE(is_webp(file)) << k.body.dump();
    int w = 0, h = 0;
    expect_half_orange(decode_webp(file, w, h));
  }
  // A WebP the canvas made itself is stored as it came.
  std::string webp, error;
  ASSERT_TRUE(util::webp_from_png(png, 0.8, webp, error));
  auto r = c.Post("/api/export-png", json{{"name", "b"}, {"ext", "webp"}, {"data", "data:image/webp;base64," + base64_of(webp)}}.dump(),
                  "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(read_file(s.projects() / "Exports" / "b.webp"), webp);
  // A broken PNG is refused with the reason and writes nothing.
  auto bad = c.Post("/api/export-png", json{{"name", "c"}, {"ext", "webp"}, {"data", base64_of(png.substr(0, 30))}}.dump(),
                    "application/json");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 500);
  EXPECT_NE(json::parse(bad->body)["error"].get<std::string>().find("isn't a readable PNG"), std::string::npos);
  EXPECT_FALSE(fs::exists(s.projects() / "Exports" / "c.webp"));
}
