// Connection threads: at most the cap at once, the rest in order after them,
// and no task lost or crash when the system has no thread to give.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "server/connection_threads.h"

using ombrel::server::ConnectionThreads;
using namespace std::chrono_literals;

namespace {

// Tasks that hold their thread until released and record how many ran at once.
struct Load {
  std::atomic<int> now{0}, most{0}, done{0};
  std::atomic<bool> release{false};
  ConnectionThreads::Task task() {
    return [this] {
      const int n = ++now;
      for (int m = most; n > m && !most.compare_exchange_weak(m, n);) {
      }
      while (!release) std::this_thread::sleep_for(1ms);
      --now;
      ++done;
    };
  }
};

}  // namespace

TEST(ConnectionThreads, RunsAtMostTheCapAtOnceAndQueuesTheRest) {
  Load load;
  ConnectionThreads threads(3);
  for (int i = 0; i < 10; ++i) threads.run(load.task());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(load.now, 3);
  load.release = true;
  threads.wait_idle();
  EXPECT_EQ(load.done, 10);
  EXPECT_EQ(load.most, 3);
}

TEST(ConnectionThreads, ATaskWhoseThreadCannotBeMadeStillRuns) {
  struct Case {
    const char* what;
    int fail_every;  // the starter fails on every n-th call; 1 = always
  };
  for (const Case c : {Case{"every other thread fails", 2}, Case{"no thread at all", 1}}) {
    Load load;
    std::atomic<int> calls{0};
    ConnectionThreads threads(8, [&](ConnectionThreads::Task body) {
      if (++calls % c.fail_every == 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      std::thread(std::move(body)).detach();
    });
    // With no thread at all the caller runs each task itself.
    load.release = c.fail_every == 1;
    for (int i = 0; i < 6; ++i) threads.run(load.task());
    load.release = true;
    threads.wait_idle();
    EXPECT_EQ(load.done, 6) << c.what;
  }
}
