/*
 * Creates the random access key, builds the page address and the per-port cookie name, and checks
 * requests for the key in a header or a cookie. carries_key and open_page both compare through
 * same_key. Its loop ORs the byte differences together, so it visits every byte wherever a
 * mismatch lies. open_page turns a keyed address into a redirect that sets the cookie, so later
 * requests carry the key without it in the address.
 */
#include "server/access_key.h"

#include "server/page_files.h"
#include "util/random_text.h"
#include "util/text.h"

namespace ombrel::server {

std::string new_access_key(std::error_code& ec) { return util::random_hex(32, ec); }

std::string page_address(std::uint16_t port, const std::string& key) {
  return "http://127.0.0.1:" + std::to_string(port) + "/?key=" + key;
}

std::string key_cookie_name(std::uint16_t port) { return "ombrel_key_" + std::to_string(port); }

bool same_key(std::string_view given, std::string_view key) {
  // Only the length may leak, and every key has the same length.
  if (given.size() != key.size()) return false;
  unsigned char diff = 0;
  // Accumulates the XOR of each byte pair, so any differing byte leaves a nonzero bit; for example
  // 'a' ^ 'b' is 3.
  for (std::size_t i = 0; i < key.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ key[i]);
  return diff == 0;
}

std::optional<std::string> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const std::size_t semi = header.find(';');
    std::string_view pair = header.substr(0, semi);
    // Past the last ';' the remainder becomes empty, which ends the loop after this pair.
    header = semi == std::string_view::npos ? std::string_view() : header.substr(semi + 1);
    while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) pair.remove_prefix(1);
    while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t')) pair.remove_suffix(1);
    const std::size_t eq = pair.find('=');
    // Splits at the first '=', so a value may itself hold '='. The first pair with a matching name
    // wins, and a pair without '=' is skipped.
    if (eq != std::string_view::npos && pair.substr(0, eq) == name) return std::string(pair.substr(eq + 1));
  }
  return std::nullopt;
}

bool carries_key(std::string_view cookie_header, std::string_view key_header, const std::string& key,
                 std::uint16_t port) {
  // Checked first because with an empty key, same_key would match an empty header.
  if (key.empty()) return false;
  if (same_key(key_header, key)) return true;
  const auto cookie = cookie_value(cookie_header, key_cookie_name(port));
  return cookie && same_key(*cookie, key);
}

Response open_page(Shared& shared, const Request& req) {
  if (!req.has_param("key")) return serve_page_file(req);
  std::string target = "/";
  for (const auto& [name, value] : req.query) {
    if (name == "key") continue;
    // The first kept parameter gets '?' and later ones '&'; for example /?key=k&tab=2 redirects to
    // /?tab=2.
    target += (target.size() == 1 ? "?" : "&") + util::percent_encode(name) + "=" + util::percent_encode(value);
  }
  Response r = json_response({{"location", target}}, 303);
  r.headers.emplace_back("Location", target);
  // A wrong key only leaves the address; the API then refuses the page.
  if (same_key(req.param("key"), shared.access_key) && !shared.access_key.empty()) {
    r.headers.emplace_back("Set-Cookie",
                           key_cookie_name(shared.port) + "=" + shared.access_key + "; HttpOnly; SameSite=Strict; Path=/");
  }
  return r;
}

}  // namespace ombrel::server
