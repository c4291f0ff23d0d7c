/*
 * Runs the assistant's command-line program for one chat request and turns its output into a JSON
 * reply. run_claude locates the program and prepares a private work folder per chat key. It writes
 * the decoded picture there, builds the arguments and a filtered environment, and runs the child
 * with the message as its input. reply_from_run reads the JSON result, spotting login problems and
 * error results. It hands back the session id, which run_claude stores under the chat id so a
 * later request with that id resumes it.
 */
#include "server/claude_runner.h"

#include <chrono>

#include "server/claude_locator.h"
#include "server/request.h"
#include "util/base64.h"
#include "util/text.h"
#include "util/time_format.h"

namespace ombrel::server {
namespace {

// Error details are cut to their last 1200 characters.
constexpr std::size_t kDetailTail = 1200;

nlohmann::json failure(const std::string& message) { return {{"ok", false}, {"error", message}}; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The last `count` characters (Unicode scalar values) of valid UTF-8 text.
std::string last_characters(const std::string& text, std::size_t count) {
  std::size_t seen = 0;
  std::size_t i = text.size();
  while (i > 0) {
    --i;
    // Counts only bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts
    // once, at its lead byte. For example, "aé" with count 1 returns the two bytes of "é".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++seen == count) return text.substr(i);
  }
  // Text of count characters or fewer is returned whole. A count of 0 also returns it whole, since
  // ++seen never equals 0.
  return text;
}

}  // namespace

const std::string& system_prompt() {
  // Built once on first call; initialisation of the function-local static is thread-safe, so
  // concurrent requests share one copy.
  static const std::string prompt =
      std::string(R"PROMPT(You are the AI assistant inside Ombrel, a digital painting app. The user is an artist.
You can SEE their artwork: use the Read tool on the PNG file named in the message. Then answer with ONE JSON object
inside a ```json code block, and nothing after it. Shape:
{"message": "short friendly note to the artist about what you did",
 "ops": [ ...edits, applied in order... ]}
Coordinates are in REAL canvas pixels (the canvas size is given; the PNG you see may be scaled down).
Edit ops you can use ("layer" is a layer name; "@new" = the layer you just made; omit it for the AI target layer):
- {"op":"new_layer","name":"Sky","below":"Layer 1"}   (below/above optional; else goes on top)
- {"op":"draw_svg","layer":"Sky","svg":"<svg xmlns=')PROMPT") +
      "http://www.w3.org/2000/svg" +
      std::string(R"PROMPT(' width='W' height='H' viewBox='0 0 W H'>...</svg>","mode":"normal"}
    paint vector art onto a layer. Use gradients, paths, filters (feGaussianBlur, feTurbulence) for painterly looks.
    mode: normal | source-atop (paint only on existing pixels: recolour/shade) | destination-out (erase where you paint)
          | multiply | screen | overlay | soft-light | color | hue | luminosity
- {"op":"filter","layer":"Layer 1","css":"hue-rotate(20deg) saturate(1.3) brightness(0.9) contrast(1.1) blur(2px) grayscale(1) sepia(0.5) invert(1)"}
- {"op":"fill","layer":"Paper","color":"#fdf6e3"}          (fill the whole layer)
- {"op":"clear","layer":"Sketch"}
- {"op":"transform","layer":"Cat","dx":0,"dy":0,"scale":1,"rotate":0,"flipX":false,"flipY":false}  (rotate in degrees, around the canvas centre)
- {"op":"set_layer","layer":"Cat","opacity":0.8,"blend":"multiply","visible":true,"rename":"Cat 2"}
- {"op":"delete_layer","layer":"Old"}
- {"op":"set_color","color":"#ff8800"}   (sets the artist's brush colour)
Rules: respect the artist's style. Prefer adding things on NEW layers so nothing is lost. If a selection box is given,
keep your changes inside it. If the artist only asks a question or wants feedback, reply with "ops": [].
Never use <image>, <foreignObject>, <script>, or external links in SVG. Keep each SVG under 60 KB.)PROMPT");
  return prompt;
}

std::string chat_key(std::string_view chat_id) {
  std::string key;
  for (char c : chat_id) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    // Keeps only ASCII letters and digits, at most 40 of them. For example "my chat/1" becomes
    // "mychat1", and an id with none of them becomes "x".
    if (keep && key.size() < 40) key.push_back(c);
  }
  return key.empty() ? "x" : key;
}

bool model_allowed(std::string_view model) {
  // Only non-empty names made of letters, digits, '-' and '.' pass. Anything else just leaves the
  // model option out rather than failing the request.
  if (model.empty()) return false;
  for (char c : model) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

std::vector<std::string> claude_arguments(const std::string& model, const std::optional<std::string>& resume) {
  // The system prompt travels as a single command-line argument, not through the child's input.
  std::vector<std::string> args{"-p",         "--output-format", "json", "--allowedTools", "Read", "--max-turns", "6",
                                "--append-system-prompt", system_prompt()};
  if (model_allowed(model)) {
    args.push_back("--model");
    args.push_back(model);
  }
  if (resume) {
    args.push_back("--resume");
    args.push_back(*resume);
  }
  return args;
}

std::map<std::string, std::string> claude_environment(std::map<std::string, std::string> env) {
  // Removes every inherited variable with one name prefix, plus two exact names; the rest of the
  // environment passes through unchanged.
  std::erase_if(env, [](const auto& entry) {
    const std::string& name = entry.first;
    return name.rfind("CLAUDE_CODE_", 0) == 0 || name == "CLAUDECODE" || name == "ANTHROPIC_API_KEY";
  });
  return env;
}

std::string claude_message(const std::string& prompt, const std::string& picture_name) {
  return prompt + "\n\nThe current artwork is in the file ./" + picture_name + " (read it with the Read tool).";
}

nlohmann::json reply_from_run(const platform::ChildResult& run, std::optional<std::string>& session_id) {
  // Cleared first so that a failed run never leaves an older id behind.
  session_id.reset();
  // A cut output is never read as a result, however it ends.
  const nlohmann::json result = run.output_cut ? nlohmann::json() : nlohmann::json::parse(run.out, nullptr, false);
  // Only an object is a result; anything else is explained like unreadable output.
  if (result.is_discarded() || !result.is_object()) {
    std::string detail = trim(util::to_valid_utf8(run.err));
    // Standard error is preferred, then the cut notice or the output itself, then the exit code,
    // shown as "?" when negative.
    if (detail.empty()) detail = run.output_cut ? kTooLongReply : trim(util::to_valid_utf8(run.out));
    if (detail.empty()) {
      detail = "Claude Code stopped (code " + (run.exit_code >= 0 ? std::to_string(run.exit_code) : "?") + ").";
    }
    return failure(last_characters(detail, kDetailTail));
  }
  if (const auto it = result.find("session_id"); it != result.end() && it->is_string()) {
    session_id = it->get<std::string>();
  }
  const std::string text = json_text(result, "result");
  const std::string lower = util::ascii_lower(text);
  // Login trouble is detected by case-insensitive phrases in the result text, and it is checked
  // before is_error.
  for (const char* sign : {"not logged in", "please run /login", "invalid api key"}) {
    if (lower.find(sign) != std::string::npos) return {{"ok", false}, {"needsLogin", true}, {"error", kLoginReply}};
  }
  // Only a JSON true counts as an error. An empty result text gets the stock error reply.
  if (const auto it = result.find("is_error"); it != result.end() && *it == true) {
    return failure(text.empty() ? kErrorResultReply : text);
  }
  return {{"ok", true}, {"text", text}};
}

nlohmann::json run_claude(Shared& shared, const std::string& prompt, const std::string& picture,
                          const std::string& chat_id, const std::string& model) {
  const fs::path exe = locate_claude();
  if (exe.empty()) return failure(kMissingToolReply);

  // Only this account may enter the work folders: another one could
  // otherwise plant instructions for Claude Code or links for the picture.
  const fs::path work = shared.assistant_folder / chat_key(chat_id);
  std::error_code ec;
  for (const fs::path& folder : {shared.assistant_folder, work}) {
    // The parent folder is made private before the per-chat one, and the first failure ends the
    // request.
    if ((ec = platform::make_private_folder(folder))) return failure(ec.message());
  }

  // Each request gets a fresh file name from the current milliseconds.
  const std::string picture_name = "canvas-" + std::to_string(util::now_millis()) + ".png";
  std::string png, decode_error;
  // Surrounding whitespace is trimmed before decoding, and a decode failure ends the request
  // before anything is written.
  if (!util::base64_decode(trim(picture), png, decode_error)) return failure(kBadPictureReply);
  // A picture that cannot be written still lets the text request go on.
  (void)platform::write_new_file_synced(work / picture_name, png, 0600);

  std::optional<std::string> resume;
  {
    std::lock_guard lock(shared.conversations_mutex);
    // The id is copied out under the lock, so the lock is not held while the child runs.
    if (const auto it = shared.conversations.find(chat_id); it != shared.conversations.end()) resume = it->second;
  }

  platform::ChildSpec child;
  child.program = exe;
  child.args = claude_arguments(model, resume);
  child.env = claude_environment(platform::current_environment());
  child.cwd = work;
  child.input = claude_message(prompt, picture_name);
  // The run is bounded by the configured time limit and by kClaudeOutputLimit bytes of output.
  child.limit = shared.timings.claude_limit;
  child.max_output = kClaudeOutputLimit;
  const platform::ChildResult run = platform::run_child(child, ec);
  // Only a failure to start is reported here, with a fixed prefix. A run that starts but fails is
  // judged from its output.
  if (ec) return failure(kStartFailurePrefix + ec.message());

  std::optional<std::string> session;
  nlohmann::json reply = reply_from_run(run, session);
  // A session id is stored even when the reply is a failure, as long as the output was a JSON
  // object carrying a string session_id.
  if (session) {
    std::lock_guard lock(shared.conversations_mutex);
    shared.conversations[chat_id] = *session;
  }
  return reply;
}

}  // namespace ombrel::server
