// Ombrel's entry: start-up in the order the program needs.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "app/close_handshake.h"
#include "app/desktop_events.h"
#include "app/startup.h"
#include "server/access_key.h"
#include "server/http_server.h"
#include "util/text.h"

namespace {

[[noreturn]] void fail(const std::string& message, const std::string& cause) {
  std::cerr << message << ": " << cause << std::endl;
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ombrel;
  const std::vector<std::string> args(argv, argv + argc);
  platform::block_termination_signals();

  const auto folders = resolve_folders();
  if (!folders) fail("Ombrel couldn't start", "the application data folder cannot be found");
  std::error_code ignored;
  fs::create_directories(folders->app_data, ignored);

  // One copy per user: a second launch hands its arguments and working
  // folder to the running copy and ends here.
  const fs::path cwd = fs::current_path(ignored);
  auto instance = platform::claim_single_instance(platform::runtime_folder(folders->app_data), kAppId, {args, cwd});
  if (instance.handed_over) return 0;
  if (!instance.guard) {
    std::cerr << "Ombrel couldn't check for a running copy: " << instance.error.message() << std::endl;
  }

  std::shared_ptr<platform::WindowShell> shell;
  std::shared_ptr<platform::Desktop> desktop;
  if (platform::window_wanted()) {
    std::string error;
    shell = platform::make_window_shell(argc, argv, error);
    // A display that cannot be opened (a stale DISPLAY over ssh) leaves the
    // program as useful as one started without a display: it serves.
    if (!shell) std::cerr << "Ombrel couldn't open a window (" << error << "), so it serves without one" << std::endl;
  }
  if (shell) {
    desktop = shell;
  } else {
    desktop = platform::make_windowless_desktop();
  }

  server::HttpServer server(server::make_router());
  std::string bind_error;
  const std::uint16_t port = server.bind(preferred_ports(), true, bind_error);
  if (port == 0) fail("Ombrel couldn't start its built-in server", bind_error);

  auto shared = make_shared_state(*folders, port, desktop);
  std::error_code key_error;
  shared->access_key = server::new_access_key(key_error);
  if (key_error) fail("Ombrel couldn't start", key_error.message());
  remove_stale_temporaries_in(shared->projects_folder());
  server.start(shared);

  if (const fs::path file = find_project_argument(args, cwd); !file.empty()) {
    announce_file(*shared, file);
  }
  if (instance.guard) {
    instance.guard->listen([shared](const platform::SecondLaunch& launch) {
      handle_second_launch(*shared, launch.args, launch.cwd);
    });
  }

  const std::string url = server::page_address(port, shared->access_key);
  std::cout << "Ombrel is serving at " << url << std::endl;
  if (shell) {
    shell->set_close_handler([shared] { return handle_close_request(shared); });
    std::string error;
    if (!shell->create_main_window({kProductName, 1500, 920, 900, 600, url}, error)) {
      fail("Ombrel couldn't start", error);
    }
    // A termination signal (logout, `kill`) closes the window without asking.
    std::thread([shell] {
      platform::wait_for_termination_signal();
      shell->destroy_main_window();
    }).detach();
    shell->run();
  } else {
    platform::wait_for_termination_signal();
  }
  // Request threads (a long poll, an assistant run) end with the process;
  // every change was already written by the request that made it.
  std::fflush(stdout);
  std::_Exit(0);
}
