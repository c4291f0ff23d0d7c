/*
 * Blocks SIGINT, SIGTERM and SIGHUP so that a thread can collect them with sigwait instead of a
 * handler. It also ignores SIGPIPE and decides from the environment whether a window should open.
 */
#include <csignal>
#include <cstdlib>

#include "platform/platform.h"

namespace ombrel::platform {
namespace {

sigset_t termination_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

// Threads inherit the mask of the thread that creates them, so this must run before others start,
// or they would take these signals with the default action.
void block_termination_signals() {
  const sigset_t set = termination_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A peer that goes away mid-answer must not end the program.
  std::signal(SIGPIPE, SIG_IGN);
}

void wait_for_termination_signal() {
  const sigset_t set = termination_set();
  int sig = 0;
  sigwait(&set, &sig);
}

bool window_wanted() {
  const char* off = std::getenv("OMBREL_NO_WINDOW");
  if (off && std::string_view(off) == "1") return false;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

}  // namespace ombrel::platform
