// Project storage benchmark: a 100 MB save through POST /api/project against
// a synced raw write of the same bytes to the same disk, and the gallery list
// of 200 projects of 2 MB against reading the same heads in a plain loop.
// Prints medians and ratios; never part of the tests.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "app/startup.h"
#include "platform/platform.h"
#include "server/access_key.h"
#include "server/http_server.h"
#include "server/storage.h"

using namespace ombrel;
using Clock = std::chrono::steady_clock;

namespace {

double median_ms(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    fn();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string project_text(std::size_t bytes, unsigned seed) {
  std::mt19937 rng(seed);
  std::string text = R"({"thumb":"data:image/jpeg;base64,/9j/AAAA","app":"Ombrel","width":2480,"height":3508,"layers":[{"data":")";
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  while (text.size() + 4 < bytes) text += alphabet[rng() % 64];
  text += "\"}]}";
  return text;
}

class NoWindow : public platform::Desktop {
 public:
  platform::FolderChoice pick_folder(const std::string&, const fs::path&) override { return {}; }
  void raise_main_window() override {}
  void destroy_main_window() override {}
  bool has_window() const override { return false; }
};

}  // namespace

int main() {
  const fs::path root = fs::current_path() / "bench" / "out" / "storage";
  fs::remove_all(root);
  Folders folders;
  folders.app_data = root / "config";
  folders.settings_path = folders.app_data / "settings.json";
  folders.default_folder = root / "projects";
  folders.assistant_folder = root / "ombrel-ai";
  fs::create_directories(folders.app_data);
  fs::create_directories(folders.default_folder);

  server::HttpServer server(server::make_router());
  std::string error;
  const auto port = server.bind({}, true, error);
  auto shared = make_shared_state(folders, port, std::make_shared<NoWindow>());
  std::error_code key_error;
  shared->access_key = server::new_access_key(key_error);
  server.start(shared);
  httplib::Client client("127.0.0.1", port);
  client.set_default_headers({{server::kKeyHeader, shared->access_key}});
  client.set_read_timeout(120, 0);
  client.set_write_timeout(120, 0);

  // 1. Saving a 100 MB project.
  const std::string big = project_text(100u * 1000 * 1000, 1);
  const double save = median_ms(5, [&] {
    auto r = client.Post("/api/project?name=big", big, "application/json");
    if (!r || r->status != 200) std::fprintf(stderr, "save failed\n");
  });
  const double raw = median_ms(5, [&] {
    fs::remove(folders.default_folder / "raw.bin");
    if (platform::write_new_file_synced(folders.default_folder / "raw.bin", big)) {
      std::fprintf(stderr, "raw write failed\n");
    }
  });
  fs::remove(folders.default_folder / "raw.bin");
  fs::remove(folders.default_folder / "big.brv");
  std::printf("save 100 MB project: %.1f ms (median of 5)\n", save);
  std::printf("synced raw write of the same bytes: %.1f ms\n", raw);
  std::printf("ratio save / raw: %.2f (goal <= 1.5)\n\n", save / raw);

  // 2. Listing 200 projects of 2 MB each.
  std::vector<fs::path> files;
  for (int i = 0; i < 200; ++i) {
    const fs::path p = folders.default_folder / ("project " + std::to_string(i) + ".brv");
    std::ofstream(p, std::ios::binary) << project_text(2u * 1000 * 1000, static_cast<unsigned>(i));
    files.push_back(p);
  }
  const double list = median_ms(7, [&] {
    auto r = client.Get("/api/projects");
    if (!r || r->status != 200) std::fprintf(stderr, "list failed\n");
  });
  const double heads = median_ms(7, [&] {
    std::string head(server::kHeadBytes, '\0');
    std::size_t total = 0;
    for (const auto& p : files) {
      std::ifstream in(p, std::ios::binary);
      in.read(head.data(), static_cast<std::streamsize>(head.size()));
      total += static_cast<std::size_t>(in.gcount());
      (void)fs::last_write_time(p);
      (void)fs::file_size(p);
    }
    if (total == 0) std::fprintf(stderr, "nothing read\n");
  });
  std::printf("list 200 projects of 2 MB: %.1f ms (median of 7)\n", list);
  std::printf("plain loop reading the same heads: %.1f ms\n", heads);
  std::printf("ratio list / heads: %.2f (goal <= 2)\n", list / heads);
  server.stop();
  fs::remove_all(root);
  return 0;
}
