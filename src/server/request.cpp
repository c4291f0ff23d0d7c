/*
 * Fills in and checks the request and response types the route handlers use: query lookup, JSON
 * and error answers, splitting a raw target into a decoded path and a query map, and matching the
 * Origin and Host headers against the server's own port. Every answer built here is JSON, with
 * errors shaped as {"error": message}.
 */
#include "server/request.h"

#include "util/json_text.h"
#include "util/text.h"

namespace ombrel::server {

// An absent name and a name given with no value both give the empty text; has_param tells the two
// apart.
std::string Request::param(const std::string& name) const {
  const auto it = query.find(name);
  return it == query.end() ? std::string() : it->second;
}

Response json_response(const nlohmann::json& value, int status) {
  return {status, "application/json", util::compact_json(value), {}};
}

Response error_response(const std::string& message, int status) {
  return json_response(nlohmann::json{{"error", message}}, status);
}

void decode_target(std::string_view target, std::string& path, std::map<std::string, std::string>& query) {
  // Cleared first, so a map used again keeps nothing from an earlier target, not even for a target
  // that ends up as "/".
  query.clear();
  // Only origin-form targets name a path; anything else is a request for "/".
  if (target.empty() || target.front() != '/' ||
      target.find_first_of(std::string_view(" \t\r\n\0", 5)) != std::string_view::npos) {
    path.assign(1, '/');
    return;
  }
  // The fragment goes before '?' is looked for, so "/a#x?y" gives the path "/a" and no query at
  // all.
  const std::size_t hash = target.find('#');
  if (hash != std::string_view::npos) target = target.substr(0, hash);
  const std::size_t qmark = target.find('?');
  path = util::percent_decode(target.substr(0, qmark), false);
  if (qmark == std::string_view::npos) return;
  std::string_view rest = target.substr(qmark + 1);
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view piece = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    // Empty pieces from "&&" or a trailing '&' are skipped; a name without '=' gets the empty
    // value, and operator[] lets a later duplicate overwrite an earlier one.
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    std::string name = util::percent_decode(piece.substr(0, eq), true);
    std::string value = eq == std::string_view::npos ? std::string() : util::percent_decode(piece.substr(eq + 1), true);
    query[std::move(name)] = std::move(value);
  }
}

namespace {

// True when `text` is `prefix` followed by exactly the port's digits.
bool is_prefix_and_port(std::string_view text, std::string_view prefix, std::uint16_t port) {
  // The rest must equal the port's decimal text exactly, so for port 8080 ":8080" passes while
  // ":08080" and ":8080x" fail.
  return text.size() > prefix.size() && text.substr(0, prefix.size()) == prefix &&
         text.substr(prefix.size()) == std::to_string(port);
}

}  // namespace

bool origin_allowed(std::string_view origin, std::uint16_t port) {
  return is_prefix_and_port(origin, "http://127.0.0.1:", port) || is_prefix_and_port(origin, "http://localhost:", port);
}

bool host_allowed(std::string_view host, std::uint16_t port) {
  const std::string lower = util::ascii_lower(host);
  return is_prefix_and_port(lower, "127.0.0.1:", port) || is_prefix_and_port(lower, "localhost:", port);
}

std::string json_text(const nlohmann::json& object, const char* member) {
  // A non-object, a missing member or a member that is not a string (a number 5, say) all read as
  // the empty text.
  if (!object.is_object()) return {};
  const auto it = object.find(member);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace ombrel::server
