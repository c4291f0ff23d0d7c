// The assistant runner: runs Claude Code once per request with the picture
// of the canvas and the edit-language instructions, and turns its JSON
// result into the reply the page shows. The pure steps are exposed for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/shared.h"
#include "platform/platform.h"

namespace ombrel::server {

namespace fs = std::filesystem;

// Reply texts shown to the artist.
inline constexpr const char* kMissingToolReply =
    "Couldn't find Claude Code. Install the Claude desktop app, then try again.";
inline constexpr const char* kBadPictureReply = "The picture of the canvas didn't come through.";
inline constexpr const char* kStartFailurePrefix = "Couldn't start Claude Code: ";
inline constexpr const char* kLoginReply =
    "Claude Code isn't logged in to your Claude plan yet. Click \u201c" "Connect my Claude plan\u201d to log in once.";
inline constexpr const char* kErrorResultReply = "Claude ran into a problem.";
inline constexpr const char* kTooLongReply = "Claude Code's reply was longer than 64 MiB.";

// The most of each output of Claude Code that is kept.
inline constexpr std::size_t kClaudeOutputLimit = 64u << 20;

// The instructions appended to Claude Code's system prompt.
const std::string& system_prompt();

// The chat id with everything but ASCII letters and digits removed, at most
// 40 characters; "x" when nothing is left.
std::string chat_key(std::string_view chat_id);

// True when a model name may be passed on: only ASCII letters, digits, "-"
// and "."; never empty.
bool model_allowed(std::string_view model);

// Claude Code's arguments for one run.
std::vector<std::string> claude_arguments(const std::string& model, const std::optional<std::string>& resume);

// This program's environment without the variables that would make Claude
// Code think it runs inside another Claude Code or use an API key.
std::map<std::string, std::string> claude_environment(std::map<std::string, std::string> env);

// The text fed on Claude Code's standard input.
std::string claude_message(const std::string& prompt, const std::string& picture_name);

// Turns a finished run into the assistant reply; `session_id` receives the
// conversation id of the result when it has one.
nlohmann::json reply_from_run(const platform::ChildResult& run, std::optional<std::string>& session_id);

// One request of the assistant: finds Claude Code, writes the picture, runs
// the tool and answers with the reply. `picture` is bare base64.
nlohmann::json run_claude(Shared& shared, const std::string& prompt, const std::string& picture,
                          const std::string& chat_id, const std::string& model);

}  // namespace ombrel::server
