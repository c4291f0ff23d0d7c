// Routes of the assistant runner: whether Claude Code is there, one request
// to it, and the terminal window in which the artist logs it in.
#include "server/claude_locator.h"
#include "server/claude_runner.h"
#include "server/router.h"
#include "util/json_check.h"
#include "util/text.h"
#include "util/time_format.h"

namespace ombrel::server {
namespace {

// Only this exact prefix is stripped; any other text is passed on whole to base64 decoding.
constexpr std::string_view kPngDataPrefix = "data:image/png;base64,";

Response status(Shared&, const Request&) { return json_response({{"found", !locate_claude().empty()}}); }

Response ask(Shared& shared, const Request& req) {
  nlohmann::json body;
  std::string parse_error;
  if (!util::parse_json(req.body, body, parse_error)) return error_response(parse_error);
  std::string chat_id = json_text(body, "chatId");
  // Without a chatId, each request gets a new id based on the time in milliseconds, so no stored
  // session is found for it.
  if (chat_id.empty()) chat_id = "chat" + std::to_string(util::now_millis());
  // Only a JSON true resets. The stored session is erased before the run, so run_claude finds none
  // to resume.
  if (body.is_object() && body.contains("reset") && body["reset"] == true) {
    std::lock_guard lock(shared.conversations_mutex);
    shared.conversations.erase(chat_id);
  }
  std::string picture = json_text(body, "image");
  // rfind at position 0 tests for a prefix.
  if (picture.rfind(kPngDataPrefix, 0) == 0) picture.erase(0, kPngDataPrefix.size());
  return json_response(run_claude(shared, json_text(body, "prompt"), picture, chat_id, json_text(body, "model")));
}

Response login(Shared&, const Request&) {
  const fs::path exe = locate_claude();
  if (exe.empty()) return error_response("Claude Code not found", 404);
  // Passes a title, lines of text and the program path as the command. A non-empty returned string
  // is reported as the error.
  const std::string error = platform::open_terminal(
      "Ombrel - connect Claude",
      {"", "  Ombrel: connect your Claude plan",
       "  Type  /login  and press Enter, finish in your browser, then type  /exit", ""},
      {exe.string()});
  if (!error.empty()) return error_response(error);
  return json_response({{"ok", true}});
}

}  // namespace

void add_claude_routes(Router& router) {
  router.add("*", "/api/claude/status", status);
  router.add("POST", "/api/claude", ask);
  router.add("POST", "/api/claude/login", login);
}

}  // namespace ombrel::server
