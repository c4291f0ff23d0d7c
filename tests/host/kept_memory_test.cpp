// Memory kept from one large save to the next: the body buffer that takes
// over a block another body left, and the guard that lets a kept thing go
// once it has not been used for a while.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "server/body_buffer.h"
#include "util/idle_release.h"
#include "util/json_check.h"

using ombrel::server::BodyBuffer;
using ombrel::util::IdleRelease;
using namespace std::chrono_literals;

namespace {

// Waits, at most a long while, for `done` to turn true.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(5ms);
  return done();
}

}  // namespace

// Bodies one after another, each shorter or longer than the last, in the
// memory the one before left (full of its bytes): each holds only its own
// bytes, arriving as copies or received in place, and the check sees only
// them.
TEST(BodyBuffer, EachBodyHoldsOnlyItsOwnBytes) {
  struct Case {
    const char* what;
    std::string text;
    bool in_place;  // received into room_for() rather than copied in
    bool valid;
  };
  const std::string big = "[\"" + std::string(3 << 20, 'b') + "\",1]";
  const std::vector<Case> cases = {
      {"a large body", big, false, true},
      {"a shorter one cut where the last went on", big.substr(0, 1000), true, false},
      {"a short whole one", "[2]", false, true},
      {"a prefix of the last that is whole only with it", "[2", true, false},
      {"a larger one than all before", "[\"" + std::string(5 << 20, 'c') + "\"]", true, true},
      {"empty", "", false, false},
  };
  for (const auto& k : cases) {
    BodyBuffer body;
    EXPECT_EQ(body.size(), 0u) << k.what;
    // Arriving in uneven pieces.
    for (std::size_t at = 0; at < k.text.size();) {
      const std::size_t n = std::min<std::size_t>(k.text.size() - at, 4096 * 3 + at % 7);
      if (k.in_place) {
        char* const room = body.room_for(k.text.size() - at);
        ASSERT_NE(room, nullptr) << k.what;
        std::copy_n(k.text.data() + at, n, room);
        body.append(std::string_view(room, n));
      } else {
        body.append(std::string_view(k.text).substr(at, n));
      }
      at += n;
    }
    EXPECT_TRUE(body.text() == k.text) << k.what;
    EXPECT_EQ(ombrel::util::json_error_in_place(body.text()).empty(), k.valid) << k.what;
  }
}

// A body of no announced length grows as it arrives, its bytes kept and its
// start aligned for writes around the cache; a second body at the same time
// gets memory of its own.
TEST(BodyBuffer, GrowsKeepingItsBytesAndTwoAtOnceNeverShare) {
  BodyBuffer first;
  BodyBuffer second;
  std::string expected;
  for (int i = 0; i < 4000; ++i) {
    const std::string piece = std::to_string(i) + std::string(static_cast<std::size_t>(i % 1500), 'a' + i % 26);
    first.append(piece);
    second.append("x");
    expected += piece;
  }
  EXPECT_TRUE(first.text() == expected);
  EXPECT_EQ(second.text(), std::string(4000, 'x'));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(first.text().data()) % ombrel::platform::NewFile::kDirectBlock, 0u);
  EXPECT_GE(first.capacity(), first.size());
  // Room asked for ahead keeps what arrived before it.
  ASSERT_NE(first.room_for(first.capacity() * 3), nullptr);
  EXPECT_TRUE(first.text() == expected);
}

TEST(IdleRelease, OneUseAtATimeAndLetGoOnlyWhenIdle) {
  std::atomic<int> released{0};
  // Never destroyed, as its thread may outlive it.
  auto* idle = new IdleRelease(20ms, [&released] { ++released; });
  ASSERT_TRUE(idle->take());
  EXPECT_FALSE(idle->take());  // busy: the caller makes its own
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(released.load(), 0);  // never while in use
  idle->give_back();
  EXPECT_TRUE(eventually([&] { return released.load() == 1; }));
  // Once let go it is not let go again until it has been used.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(released.load(), 1);
  ASSERT_TRUE(idle->take());
  idle->give_back();
  EXPECT_TRUE(eventually([&] { return released.load() == 2; }));
}
