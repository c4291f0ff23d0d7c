// Terminal emulators on Linux: which ones are tried and how each is told to
// run a command in a new window.
#pragma once

#include <string>
#include <vector>

namespace ombrel::platform {

// The terminal emulators tried, in order.
const std::vector<std::string>& terminal_candidates();

// The arguments (after the terminal's own name) that open a window titled
// `title` running `command`.
std::vector<std::string> terminal_arguments(const std::string& terminal, const std::string& title,
                                            const std::vector<std::string>& command);

// A command that prints `banner` (one line each, in yellow) and then replaces
// itself with `command`. The lines and the command travel as arguments of a
// fixed script, so no text of theirs is ever read as shell code.
std::vector<std::string> banner_then(const std::vector<std::string>& banner, const std::vector<std::string>& command);

}  // namespace ombrel::platform
