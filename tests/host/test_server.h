// A real Ombrel server on 127.0.0.1 with temporary folders, for integration
// tests that talk HTTP to it.
#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "app/startup.h"
#include "server/access_key.h"
#include "server/http_server.h"

namespace ombrel::testing {

namespace fs = std::filesystem;

// The JSON body of an answer.
inline nlohmann::json body_json(const httplib::Result& r) { return nlohmann::json::parse(r->body); }

// A temporary folder removed with everything in it at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("ombrel-test-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Records what the routes ask of the window instead of showing anything.
class FakeDesktop : public platform::Desktop {
 public:
  platform::FolderChoice next_choice;
  std::atomic<int> raised{0}, destroyed{0};
  fs::path shown_folder;

  platform::FolderChoice pick_folder(const std::string& title, const fs::path& start) override {
    last_title = title;
    last_start = start;
    return next_choice;
  }
  void raise_main_window() override { ++raised; }
  void destroy_main_window() override { ++destroyed; }
  bool has_window() const override { return true; }
  std::error_code show_folder(const fs::path& folder) override {
    shown_folder = folder;
    return {};
  }
  // The still-busy question: how often it was asked and taken away, and
  // the artist's answer to the open one.
  void ask_still_busy(std::function<void(bool)> on_answer) override {
    std::lock_guard lock(busy_mutex);
    ++busy_asked;
    busy_answer = std::move(on_answer);
  }
  void dismiss_still_busy() override { ++busy_dismissed; }
  void answer_still_busy(bool close) {
    std::function<void(bool)> answer;
    {
      std::lock_guard lock(busy_mutex);
      answer = std::move(busy_answer);
      busy_answer = nullptr;
    }
    if (answer) answer(close);
  }
  std::atomic<int> busy_asked{0}, busy_dismissed{0};
  std::mutex busy_mutex;
  std::function<void(bool)> busy_answer;
  std::string last_title;
  fs::path last_start;
};

inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const fs::path& p, const std::string& data) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << data;
}

// Starts the server with its own home, app data and projects folders.
class TestServer {
 public:
  explicit TestServer(Timings timings = {}) : desktop(std::make_shared<FakeDesktop>()) {
    folders.app_data = root.path() / "config" / kAppId;
    folders.settings_path = folders.app_data / "settings.json";
    folders.default_folder = root.path() / "home" / "Documents" / "Ombrel Projects";
    folders.assistant_folder = root.path() / "run" / "ombrel-ai";
    fs::create_directories(folders.app_data);
    std::string error;
    port = server.bind({}, true, error);
    shared = make_shared_state(folders, port, desktop);
    shared->timings = timings;
    std::error_code ec;
    shared->access_key = server::new_access_key(ec);
    server.start(shared);
  }
  ~TestServer() { server.stop(); }

  // A client that sends the key with every request, as the page does.
  httplib::Client client() const {
    httplib::Client c = keyless_client();
    c.set_default_headers({{server::kKeyHeader, shared->access_key}});
    return c;
  }
  // A client that knows the address but not the key (another account).
  httplib::Client keyless_client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(30, 0);
    c.set_url_encode(false);  // targets in tests are written already encoded
    return c;
  }
  fs::path projects() const { return shared->projects_folder(); }

  TempFolder root;
  Folders folders;
  std::shared_ptr<FakeDesktop> desktop;
  server::HttpServer server{server::make_router()};
  std::uint16_t port = 0;
  std::shared_ptr<Shared> shared;
};

}  // namespace ombrel::testing
