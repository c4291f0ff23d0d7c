// The memory a project being saved is received into. Large projects are
// saved again and again (by hand, and autosaved every minute), and on some
// machines taking fresh memory from the system costs more than receiving
// the bytes: one block is kept from save to save, and let go when no save
// has come for a while.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/platform.h"

namespace ombrel::server {

// Text of one body, always followed by util::kJsonSpareBytes of room that
// the JSON check may read. Its memory starts aligned for writes around the
// system's cache. It uses the kept block when no other body holds it.
class BodyBuffer {
 public:
  BodyBuffer();
  // Hands the kept block back (or this one's, unless it is larger than any
  // body the server takes).
  ~BodyBuffer();
  BodyBuffer(const BodyBuffer&) = delete;
  BodyBuffer& operator=(const BodyBuffer&) = delete;

  // Makes room for `size` bytes in all, the text so far kept. False when
  // the memory cannot be had.
  bool reserve(std::size_t size);
  // Room for `size` more bytes right after the text, for a reader to
  // receive them into before it appends them; null when none can be had.
  char* room_for(std::size_t size);
  // Appends `piece`, growing the memory when it must (std::bad_alloc when
  // it cannot). A piece that already lies right after the text (received
  // into room_for()) is taken where it is.
  void append(std::string_view piece);

  std::string_view text() const;
  std::size_t size() const { return size_; }
  // How many bytes of text fit without moving the memory.
  std::size_t capacity() const;

 private:
  platform::LargeBlock block_;
  std::size_t size_ = 0;
  bool kept_ = false;  // block_ is the kept block, to be handed back
};

}  // namespace ombrel::server
