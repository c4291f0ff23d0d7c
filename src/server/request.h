// Requests and responses as route handlers see them, and the pure rules that
// turn a raw HTTP request into one: target decoding and the origin checks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ombrel::server {

struct Request {
  std::string method;
  std::string path;                            // percent-decoded, "+" kept
  std::map<std::string, std::string> query;    // form-decoded; a later name wins
  std::string body;
  std::string if_none_match;                   // the header, for page files

  // For a route that takes its body as it arrives instead of in `body`:
  // the length the client announced, when it did, and the reader that hands
  // the body's pieces to `take` in order. Where it can, the reader asks
  // `room` (when given) for memory for the whole announced length and
  // receives the body straight into it, without a copy: the pieces then lie
  // there one after another. `room` answers null when it has none. The
  // reader answers false when the body was refused (over the limit) or cut
  // short; the HTTP layer then answers for the route.
  using BodyPieces = std::function<void(std::string_view piece)>;
  using BodyRoom = std::function<char*(std::size_t length)>;
  std::optional<std::size_t> body_length;
  std::function<bool(const BodyPieces& take, const BodyRoom& room)> read_body;

  // The query value of `name`, or the empty text.
  std::string param(const std::string& name) const;
  bool has_param(const std::string& name) const { return query.count(name) > 0; }
};

struct Response {
  int status = 200;
  std::string content_type = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // beyond the type and Cache-Control
  std::string cache_control = "no-store";  // page files may be kept and revalidated
};

// A JSON answer.
Response json_response(const nlohmann::json& value, int status = 200);
// A JSON error answer {"error": message}.
Response error_response(const std::string& message, int status = 500);

// Splits a raw request target ("/a%20b?x=1&y") into the decoded path and
// query map. A target that is not an absolute path is read as "/".
void decode_target(std::string_view target, std::string& path, std::map<std::string, std::string>& query);

// True when an Origin header value is this server's own page origin.
bool origin_allowed(std::string_view origin, std::uint16_t port);
// True when a Host header value names this server (127.0.0.1 or localhost
// with its port); other names are what a DNS-rebinding page would send.
bool host_allowed(std::string_view host, std::uint16_t port);

// Reads a member of a JSON object as text; anything else is the empty text.
std::string json_text(const nlohmann::json& object, const char* member);

}  // namespace ombrel::server
