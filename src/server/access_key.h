// The key that keeps the API to the owner's own page. Every account on the
// machine can reach the loopback port; only the owner's window (opened with
// the key) and whoever the owner shows the printed address may use the API.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/shared.h"
#include "server/request.h"

namespace ombrel::server {

inline constexpr const char* kKeyHeader = "X-Ombrel-Key";
inline constexpr const char* kWrongKey = "missing or wrong key";

// A new key of 256 random bits as 64 hexadecimal digits.
std::string new_access_key(std::error_code& ec);

// The address that opens the page with the key; loading it stores the key
// in a cookie and takes the key out of the address again.
std::string page_address(std::uint16_t port, const std::string& key);

// The cookie holding the key. The port is part of its name because cookies
// are shared by every port of 127.0.0.1.
std::string key_cookie_name(std::uint16_t port);

// Compares two texts in a time that does not depend on where they differ.
bool same_key(std::string_view given, std::string_view key);

// The value of cookie `name` in a Cookie header ("a=1; b=2"), if present.
std::optional<std::string> cookie_value(std::string_view header, std::string_view name);

// True when the Cookie header or the key header carries the key. An empty
// key never matches.
bool carries_key(std::string_view cookie_header, std::string_view key_header, const std::string& key,
                 std::uint16_t port);

// GET "/": with a "key" in the query, stores it in a cookie and redirects to
// the same address without it (other query parameters stay); otherwise the
// page itself.
Response open_page(Shared& shared, const Request& req);

}  // namespace ombrel::server
