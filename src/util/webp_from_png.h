// Turns a PNG file into a WebP file, for pages whose canvas cannot encode WebP.
#pragma once

#include <string>
#include <string_view>

namespace ombrel::util {

// True when `bytes` start with the PNG signature.
bool is_png(std::string_view bytes);

// Decodes the PNG in `png` (any colour type, as 8-bit RGBA) and encodes it as
// a lossy WebP at `quality` (0..1, clamped), keeping the alpha channel. On
// failure returns false and sets `error` to a short reason.
bool webp_from_png(std::string_view png, double quality, std::string& webp, std::string& error);

}  // namespace ombrel::util
