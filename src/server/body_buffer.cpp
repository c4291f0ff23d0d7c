#include "server/body_buffer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <utility>

#include "server/http_server.h"
#include "util/idle_release.h"
#include "util/json_check.h"

namespace ombrel::server {
namespace {

// How long the kept block outlives its last save: autosaves a minute apart
// find it ready.
constexpr auto kKeptFor = std::chrono::seconds(90);
// No larger block is kept than the largest body the server takes needs.
constexpr std::size_t kKeptUpTo = kMaxBodyBytes + util::kJsonSpareBytes;

struct KeptBlock {
  platform::LargeBlock block;
  util::IdleRelease idle{kKeptFor, [this] { block = platform::LargeBlock(); }};
};

// Never destroyed: its thread may outlive the program's static objects.
KeptBlock& kept_block() {
  static KeptBlock* const kept = new KeptBlock;
  return *kept;
}

}  // namespace

BodyBuffer::BodyBuffer() : kept_(kept_block().idle.take()) {
  if (kept_) block_ = std::move(kept_block().block);
  reserve(0);
}

BodyBuffer::~BodyBuffer() {
  if (!kept_) return;
  if (block_.size() <= kKeptUpTo) kept_block().block = std::move(block_);
  kept_block().idle.give_back();
}

std::string_view BodyBuffer::text() const {
  // Without memory there is no text, yet the check still reads past its end.
  static const char kNone[util::kJsonSpareBytes] = {};
  return block_.data() ? std::string_view(block_.data(), size_) : std::string_view(kNone, 0);
}

std::size_t BodyBuffer::capacity() const {
  return block_.size() > util::kJsonSpareBytes ? block_.size() - util::kJsonSpareBytes : 0;
}

bool BodyBuffer::reserve(std::size_t size) {
  if (size <= capacity() && block_.data()) return true;
  if (size > SIZE_MAX - util::kJsonSpareBytes) return false;
  platform::LargeBlock larger(size + util::kJsonSpareBytes);
  if (!larger.data()) return false;
  if (size_) std::memcpy(larger.data(), block_.data(), size_);
  block_ = std::move(larger);
  return true;
}

char* BodyBuffer::room_for(std::size_t size) {
  if (size > SIZE_MAX - size_ || !reserve(size_ + size)) return nullptr;
  return block_.data() + size_;
}

void BodyBuffer::append(std::string_view piece) {
  if (piece.empty()) return;
  if (piece.size() > capacity() - size_) {
    // Bodies of no announced length grow by doubling, as strings do.
    const std::size_t needed = size_ + piece.size();
    if (needed < size_ || !reserve(std::max(needed, std::min(capacity(), SIZE_MAX / 4) * 2))) throw std::bad_alloc();
  }
  char* const end = block_.data() + size_;
  if (piece.data() != end) std::memcpy(end, piece.data(), piece.size());
  size_ += piece.size();
}

}  // namespace ombrel::server
