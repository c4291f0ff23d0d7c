// Project storage benchmark against the real server on 127.0.0.1:
//  1. saving projects of 10, 86 and 250 MB through POST /api/project, with
//     and without a backup, against `dd conv=fsync` of the same bytes to the
//     same disk, with a breakdown of where the save's time goes (receiving
//     the body, checking it, writing and syncing it, the backup);
//  2. opening them with GET /api/project as a browser asks (it accepts
//     Brotli and gzip): the bytes must arrive unchanged and uncompressed;
//  3. the gallery list of 200 projects of 2 MB with thumbnails of real size
//     (12 to 40 KB), with a cold cache where the system lets us drop it,
//     against reading the same heads in a plain loop.
// Medians of 5 (7 for the list); prints goals as "goal met:" or "goal
// MISSED:" lines and exits non-zero when one is missed. Never part of the tests.
#include <fcntl.h>
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include "app/startup.h"
#include "platform/platform.h"
#include "server/access_key.h"
#include "server/http_server.h"
#include "server/storage.h"
#include "util/json_check.h"

using namespace ombrel;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRuns = 5;
constexpr const char* kBrowserEncodings = "gzip, deflate, br, zstd";
int missed = 0;

double millis_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The one form of a goal line that scripts/run-benchmarks counts.
void goal(const std::string& what, double value, double limit, const char* unit = "") {
  const bool met = value <= limit;
  if (!met) ++missed;
  std::printf("goal %s: %s: %.2f%s (at most %.2f%s)\n", met ? "met" : "MISSED", what.c_str(), value, unit, limit, unit);
}
void check(const std::string& what, bool ok) {
  if (!ok) ++missed;
  std::printf("goal %s: %s\n", ok ? "met" : "MISSED", what.c_str());
}

// Base64 text as a canvas PNG or JPEG gives it: no pattern to compress.
void append_base64(std::string& text, std::size_t count, std::mt19937& rng) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t start = text.size();
  text.resize(start + count);
  for (std::size_t i = 0; i < count; ++i) text[start + i] = alphabet[rng() % 64];
}

// A project file as the page writes it: head with the thumbnail, then
// layers of PNG data, `bytes` long in all.
std::string project_text(std::size_t bytes, std::size_t thumb_bytes, unsigned seed) {
  std::mt19937 rng(seed);
  std::string text = R"({"app":"Ombrel","version":1,"width":2480,"height":3508,"thumb":"data:image/jpeg;base64,)";
  append_base64(text, thumb_bytes, rng);
  text += R"(","layers":[)";
  const std::size_t layers = 6;
  const std::size_t per_layer = bytes > text.size() + 400 ? (bytes - text.size() - 400) / layers : 16;
  for (std::size_t i = 0; i < layers; ++i) {
    text += i ? "," : "";
    text += R"({"id":)" + std::to_string(i + 1) + R"(,"name":"Layer )" + std::to_string(i + 1) +
            R"(","opacity":1,"blend":"source-over","visible":true,"data":"data:image/png;base64,)";
    append_base64(text, per_layer, rng);
    text += "\"}";
  }
  text += R"(],"anim":{"fps":8,"onion":false}})";
  return text;
}

// Drops a file's pages from the cache (only clean pages go; the files here
// were synced when written). False when the system keeps them.
bool drop_from_cache(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return ok;
}

class NoWindow : public platform::Desktop {
 public:
  platform::FolderChoice pick_folder(const std::string&, const fs::path&) override { return {}; }
  void raise_main_window() override {}
  void destroy_main_window() override {}
  bool has_window() const override { return false; }
};

}  // namespace

// Arguments: the project sizes to save, in MB (10 86 250 unless given).
int main(int argc, char** argv) {
  std::vector<std::size_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {10, 86, 250};
  const fs::path root = fs::current_path() / "bench" / "out" / "storage";
  fs::remove_all(root);
  Folders folders;
  folders.app_data = root / "config";
  folders.settings_path = folders.app_data / "settings.json";
  folders.default_folder = root / "projects";
  folders.assistant_folder = root / "ombrel-ai";
  const fs::path scratch = root / "tmp";
  fs::create_directories(folders.app_data);
  fs::create_directories(folders.default_folder);
  fs::create_directories(scratch);

  server::HttpServer server(server::make_router());
  std::string error;
  const auto port = server.bind({}, true, error);
  auto shared = make_shared_state(folders, port, std::make_shared<NoWindow>());
  std::error_code key_error;
  shared->access_key = server::new_access_key(key_error);
  server.start(shared);
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(300, 0);
  client.set_write_timeout(300, 0);
  client.set_decompress(false);
  // What the page sends with every request, with the encodings a browser accepts.
  const httplib::Headers browser = {{"Accept-Encoding", kBrowserEncodings}, {server::kKeyHeader, shared->access_key}};
  // The client sends from the caller's buffer and receives into one buffer
  // of the announced length, as a browser does; the library's own way of
  // copying the body first would put its page faults on the host's account.
  const auto post = [&](const std::string& target, const std::string& body) {
    auto r = client.Post(
        target, browser, body.size(),
        [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          return sink.write(body.data() + offset, length);
        },
        "application/json");
    return r ? r->status : -1;
  };
  // The status and headers of a GET, and its body in `received`.
  const auto get = [&](const std::string& target, std::string& received) {
    received.clear();
    return client.Get(
        target, browser,
        [&received](const httplib::Response& res) {
          const auto length = res.get_header_value("Content-Length");
          if (!length.empty()) platform::reserve_large(received, std::strtoull(length.c_str(), nullptr, 10));
          return true;
        },
        [&received](const char* data, std::size_t size) {
          received.append(data, size);
          return true;
        });
  };

  // 1. and 2. Saving and opening projects.
  const fs::path projects = folders.default_folder;
  const fs::path dd_source = scratch / "dd-source.bin";
  for (const std::size_t mb : sizes) {
    const std::string body = project_text(mb * 1000 * 1000, 24000, static_cast<unsigned>(mb));
    std::ofstream(dd_source, std::ios::binary) << body;
    const std::string dd = "dd if='" + dd_source.string() + "' of='" + (projects / "dd.bin").string() +
                           "' bs=4M conv=fsync status=none";
    const fs::path saved = projects / "big.brv";
    std::vector<double> save, save_backup, raw, receive, check_ms, write, backup;
    int failures = 0;
    for (int run = 0; run < kRuns; ++run) {
      // The three compared steps side by side in every run, so that the
      // machine's load falls on all of them alike.
      auto t0 = Clock::now();
      failures += post("/api/project?name=big", body) != 200;
      save.push_back(millis_since(t0));
      t0 = Clock::now();
      failures += post("/api/project?name=big&backup=1", body) != 200;
      save_backup.push_back(millis_since(t0));
      t0 = Clock::now();
      failures += std::system(dd.c_str()) != 0;
      raw.push_back(millis_since(t0));
      fs::remove(projects / "dd.bin");

      // The breakdown: the same steps one by one.
      t0 = Clock::now();
      post("/api/no-such-route", body);  // read whole, then refused
      receive.push_back(millis_since(t0));
      std::string received;
      received.reserve(body.size() + util::kJsonSpareBytes);
      received = body;
      t0 = Clock::now();
      failures += !util::json_error(received).empty();
      check_ms.push_back(millis_since(t0));
      t0 = Clock::now();
      {
        // As the save writes: around the cache, whole blocks first.
        server::FileReplacement file(projects / "breakdown.brv", true);
        const std::size_t blocks = received.size() - received.size() % platform::NewFile::kDirectBlock;
        failures += file.open() || file.write(std::string_view(received).substr(0, blocks)) ||
                    file.write(std::string_view(received).substr(blocks)) || file.commit();
      }
      write.push_back(millis_since(t0));
      t0 = Clock::now();
      failures += static_cast<bool>(server::copy_file_atomically(projects / "breakdown.brv", projects / "breakdown backup.brv"));
      backup.push_back(millis_since(t0));
    }
    fs::remove_all(projects / "Backups");
    fs::remove(projects / "breakdown.brv");
    fs::remove(projects / "breakdown backup.brv");

    // Opening it as a browser would.
    std::vector<double> load;
    bool unchanged = true;
    for (int run = 0; run < kRuns; ++run) {
      const auto t0 = Clock::now();
      std::string received;
      auto r = get("/api/project?name=big", received);
      load.push_back(millis_since(t0));
      unchanged = unchanged && r && r->status == 200 && !r->has_header("Content-Encoding") && received == body;
    }
    fs::remove(saved);

    const double s = median(save), sb = median(save_backup), d = median(raw);
    std::printf("save %zu MB project (median of %d): %.1f ms, with backup %.1f ms; dd conv=fsync of the same bytes %.1f ms\n",
                mb, kRuns, s, sb, d);
    // The host keeps the memory a save was received into for the next one;
    // the first save of a larger project than before takes fresh memory.
    std::printf("  the first save of this size, in fresh memory: %.1f ms\n", save.front());
    // The save overlaps the first three: the body goes to the disk as it
    // arrives, and the disk finishes during the check.
    std::printf("  breakdown, each step alone: receive %.1f ms, check %.1f ms, write and sync %.1f ms, backup %.1f ms\n",
                median(receive), median(check_ms), median(write), median(backup));
    std::printf("  open it (GET with the browser's Accept-Encoding): %.1f ms\n", median(load));
    if (failures) std::printf("  %d steps failed\n", failures);
    check("save " + std::to_string(mb) + " MB: every step succeeded", failures == 0);
    goal("save " + std::to_string(mb) + " MB / dd conv=fsync", s / d, 1.5, "x");
    goal("save " + std::to_string(mb) + " MB with backup / dd conv=fsync", sb / d, 2.0, "x");
    check("open " + std::to_string(mb) + " MB: the bytes arrive unchanged and uncompressed", unchanged);
  }
  fs::remove(dd_source);

  // 3. Listing 200 projects of 2 MB each.
  std::vector<fs::path> files;
  for (int i = 0; i < 200; ++i) {
    const fs::path p = projects / ("project " + std::to_string(i) + ".brv");
    const std::size_t thumb = (12 + static_cast<std::size_t>(i * 7) % 29) * 1000;
    if (platform::write_new_file_synced(p, project_text(2u * 1000 * 1000, thumb, static_cast<unsigned>(i)))) {
      std::fprintf(stderr, "could not write %s\n", p.c_str());
      return 1;
    }
    files.push_back(p);
  }
  const auto drop_all = [&] {
    bool all = true;
    for (const auto& p : files) all = drop_from_cache(p) && all;
    return all;
  };
  const auto list = [&] {
    std::string received;
    auto r = get("/api/projects", received);
    if (!r || r->status != 200 || r->has_header("Content-Encoding")) std::fprintf(stderr, "list failed\n");
  };
  const auto heads = [&] {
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
  };
  std::vector<double> cold_list, cold_heads, warm_list, warm_heads;
  bool cold = true;
  for (int run = 0; run < 7; ++run) {
    cold = drop_all() && cold;
    auto t0 = Clock::now();
    list();
    cold_list.push_back(millis_since(t0));
    cold = drop_all() && cold;
    t0 = Clock::now();
    heads();
    cold_heads.push_back(millis_since(t0));
    t0 = Clock::now();
    list();
    warm_list.push_back(millis_since(t0));
    t0 = Clock::now();
    heads();
    warm_heads.push_back(millis_since(t0));
  }
  std::printf("list 200 projects of 2 MB, thumbnails of 12 to 40 KB (median of 7):\n");
  std::printf("  cold cache%s: list %.1f ms, plain loop reading the same heads %.1f ms\n",
              cold ? "" : " (the system kept the pages: these are warm)", median(cold_list), median(cold_heads));
  std::printf("  warm cache: list %.1f ms, plain loop %.1f ms\n", median(warm_list), median(warm_heads));
  goal("list 200 projects, cold cache / plain loop", median(cold_list) / median(cold_heads), 2.0, "x");
  goal("list 200 projects, warm cache / plain loop", median(warm_list) / median(warm_heads), 2.0, "x");
  server.stop();
  fs::remove_all(root);
  return missed ? 1 : 0;
}
