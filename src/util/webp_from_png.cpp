/*
 * Decodes a PNG with libpng's simplified API into an 8-bit RGBA buffer and encodes that buffer
 * with libwebp's one-call RGBA encoder. PngImage and WebPBytes free each library's state when the
 * function returns, early error returns included. webp is written only after a successful encode.
 */
#include "util/webp_from_png.h"

#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace ombrel::util {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// Frees libpng's decoding state whatever way the decode ends.
struct PngImage {
  png_image image{};
  // libpng's simplified API needs the version set before begin_read.
  PngImage() { image.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
};

// Frees the buffer libwebp allocated for the encoded file.
struct WebPBytes {
  uint8_t* data = nullptr;
  ~WebPBytes() { WebPFree(data); }
};

}  // namespace

bool is_png(std::string_view bytes) {
  return bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

bool webp_from_png(std::string_view png, double quality, std::string& webp, std::string& error) {
  PngImage img;
  if (!png_image_begin_read_from_memory(&img.image, png.data(), png.size())) {
    error = std::string("The picture isn't a readable PNG: ") + img.image.message;
    return false;
  }
  // Set between begin and finish, because the decoder converts to the format chosen here.
  img.image.format = PNG_FORMAT_RGBA;
  const int width = static_cast<int>(img.image.width);
  const int height = static_cast<int>(img.image.height);
  // Checked before the buffer is allocated, so an oversized header costs no memory.
  if (width > WEBP_MAX_DIMENSION || height > WEBP_MAX_DIMENSION) {
    error = "The picture is too large for WebP (at most 16383 pixels a side)";
    return false;
  }
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(img.image));
  if (!png_image_finish_read(&img.image, nullptr, rgba.data(), 0, nullptr)) {
    error = std::string("The picture isn't a readable PNG: ") + img.image.message;
    return false;
  }
  // Quality 0.8 becomes 80 on the encoder's 0 to 100 scale, and 1.7 clamps to 100.
  const float q = static_cast<float>(std::clamp(quality, 0.0, 1.0) * 100.0);
  WebPBytes out;
  // The stride is width*4: four bytes per RGBA pixel with no row padding.
  const std::size_t size = WebPEncodeRGBA(rgba.data(), width, height, width * 4, q, &out.data);
  if (size == 0) {
    error = "The WebP encoder failed";
    return false;
  }
  webp.assign(reinterpret_cast<const char*>(out.data), size);
  return true;
}

}  // namespace ombrel::util
