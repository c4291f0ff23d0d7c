// Routes of the desktop bridge: the desktop marker, the event long poll, the
// files the page was asked to open, and the close handshake.
#include <variant>

#include "app/close_handshake.h"
#include "app/desktop_events.h"
#include "platform/platform.h"
#include "server/project_parts.h"
#include "server/router.h"
#include "util/text.h"

namespace ombrel::server {
namespace {

// An event id ("after", "id") as an unsigned decimal (one leading "+"
// allowed); anything else is 0.
std::uint64_t parse_after(const std::string& text) {
  std::size_t i = text.size() > 0 && text[0] == '+' ? 1 : 0;
  if (i == text.size()) return 0;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    const std::uint64_t digit = static_cast<std::uint64_t>(text[i] - '0');
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

Response info(Shared&, const Request&) {
  return json_response(
      {{"desktop", true}, {"version", kProductVersion}, {"fileManager", platform::file_manager_label()}});
}

Response events(Shared& shared, const Request& req) {
  shared.page_listening = true;
  return json_response(wait_for_events(shared, parse_after(req.param("after")), shared.timings.long_poll));
}

// The file named by "path" when the desktop asked Ombrel to open it, else
// the refusal to answer instead.
std::variant<fs::path, Response> handed_file(Shared& shared, const Request& req) {
  std::error_code ec;
  fs::path canonical = fs::canonical(util::path_from_text(req.param("path")), ec);
  if (ec) return error_response(ec.message());
  bool allowed = false;
  {
    std::lock_guard lock(shared.allowed_mutex);
    allowed = shared.allowed_files.count(canonical) > 0;
  }
  if (!allowed) return error_response("not a file Ombrel was asked to open", 403);
  return canonical;
}

Response file(Shared& shared, const Request& req) {
  auto handed = handed_file(shared, req);
  if (auto* refused = std::get_if<Response>(&handed)) return std::move(*refused);
  std::string bytes;
  if (const auto read_error = platform::read_file(std::get<fs::path>(handed), bytes)) {
    return error_response(read_error.message());
  }
  return {200, "application/json", std::move(bytes), {}};
}

// The same file in parts, as a stored project is opened.
Response file_parts(Shared& shared, const Request& req) {
  auto handed = handed_file(shared, req);
  if (auto* refused = std::get_if<Response>(&handed)) return std::move(*refused);
  return project_parts_answer(std::get<fs::path>(handed));
}

// "id" names the close request answered; without a usable one every
// request so far is answered, as a page that sends none expects.
Response ack(Shared& shared, const Request& req) {
  const std::uint64_t id = parse_after(req.param("id"));
  acknowledge_close(shared, id > 0 ? std::optional<std::uint64_t>(id) : std::nullopt);
  return json_response({{"ok", true}});
}

Response close_now(Shared& shared, const Request&) {
  shared.close_now = true;
  shared.desktop->destroy_main_window();
  return json_response({{"ok", true}});
}

}  // namespace

void add_app_routes(Router& router) {
  router.add("GET", "/api/app/info", info);
  router.add("GET", "/api/app/events", events);
  router.add("GET", "/api/app/file", file);
  router.add("GET", "/api/app/file/parts", file_parts);
  router.add("POST", "/api/app/ack", ack);
  router.add("POST", "/api/app/close-now", close_now);
}

}  // namespace ombrel::server
