// Opening a terminal window that runs a program, for the assistant's login.
#include "platform/linux/terminal.h"

#include "platform/platform.h"

namespace ombrel::platform {

// open_terminal tries these in this order, and the first one found on the search path is used.
const std::vector<std::string>& terminal_candidates() {
  static const std::vector<std::string> names{"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                                              "xterm"};
  return names;
}

std::vector<std::string> terminal_arguments(const std::string& terminal, const std::string& title,
                                            const std::vector<std::string>& command) {
  std::vector<std::string> args;
  // Each terminal takes its title and the start of the command through different options. The
  // command follows as separate arguments, so no shell joins them.
  if (terminal == "gnome-terminal") {
    args = {"--title", title, "--"};
  } else if (terminal == "konsole") {
    args = {"-p", "tabtitle=" + title, "-e"};
  } else if (terminal == "xfce4-terminal") {
    args = {"-T", title, "-x"};
  } else {
    // x-terminal-emulator (Debian's alternative, which must accept -T and -e)
    // and xterm.
    args = {"-T", title, "-e"};
  }
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

std::vector<std::string> banner_then(const std::vector<std::string>& banner, const std::vector<std::string>& command) {
  // "ombrel-login" becomes $0 and the banner count becomes $1. The loop prints and shifts that
  // many lines, then exec replaces the shell with what remains. For example, banner {a, b} and
  // command {p} give the arguments 2 a b p.
  std::vector<std::string> argv{
      "/bin/sh", "-c",
      "n=$1; shift; while [ \"$n\" -gt 0 ]; do printf '\\033[33m%s\\033[0m\\n' \"$1\"; shift; n=$((n-1)); done; "
      "exec \"$@\"",
      "ombrel-login", std::to_string(banner.size())};
  argv.insert(argv.end(), banner.begin(), banner.end());
  argv.insert(argv.end(), command.begin(), command.end());
  return argv;
}

std::string open_terminal(const std::string& title, const std::vector<std::string>& banner,
                          const std::vector<std::string>& command) {
  const std::vector<std::string> inner = banner_then(banner, command);
  for (const auto& name : terminal_candidates()) {
    if (find_on_path(name).empty()) continue;
    // A terminal that is found but fails to start ends the search with its error; later candidates
    // are not tried.
    if (const std::error_code ec = start_detached(name, terminal_arguments(name, title, inner))) {
      return "Couldn't start " + name + ": " + ec.message();
    }
    return {};
  }
  std::string tried;
  // Lists every candidate, separated by commas, for the message.
  for (const auto& name : terminal_candidates()) tried += (tried.empty() ? "" : ", ") + name;
  return "No terminal emulator was found (tried " + tried + ").";
}

}  // namespace ombrel::platform
