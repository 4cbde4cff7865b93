// Ends a test program whose step never returns, saying which test and what it waited for. Calls
// into a device or a server that stopped answering can block without a limit; without this the
// suite waits for ctest's limit, which names nothing.
#pragma once

#include "TestScratch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ovtest {

class TestHangGuard {
 public:
  using Clock = std::chrono::steady_clock;

  TestHangGuard(std::chrono::seconds limit, std::string what)
      : m_limit(limit), m_what(std::move(what)), m_since(Clock::now()), m_thread([this] { Watch(); }) {}
  ~TestHangGuard() {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_done = true;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  TestHangGuard(const TestHangGuard&) = delete;
  TestHangGuard& operator=(const TestHangGuard&) = delete;

  // Runs `f` before the program is ended (stopping a helper process the exit would leave behind).
  void BeforeEnding(std::function<void()> f) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_beforeEnding = std::move(f);
  }

  // Names the step now under way; its limit starts afresh.
  void Waiting(std::string what) {
    {
      std::lock_guard<std::mutex> hold(m_lock);
      m_what = std::move(what);
      m_since = Clock::now();
    }
    m_changed.notify_all();
  }

 private:
  void Watch() {
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_done) {
      const Clock::time_point until = m_since + m_limit;
      m_changed.wait_until(hold, until);
      if (m_done || Clock::now() < m_since + m_limit) continue;
      const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
      std::fprintf(stderr, "%s%s%s: still waiting for %s after %lld s; the test program is ended.\n",
                   test ? test->test_suite_name() : "test set-up", test ? "." : "", test ? test->name() : "",
                   m_what.c_str(), static_cast<long long>(m_limit.count()));
      std::fflush(stderr);
      if (m_beforeEnding) m_beforeEnding();
      // The hung call holds locks the exit handlers would wait for: only the scratch folder is
      // removed on the way out.
      std::error_code ignored;
      std::filesystem::remove_all(ScratchFolder(), ignored);
      std::_Exit(1);
    }
  }

  const std::chrono::seconds m_limit;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::string m_what;
  Clock::time_point m_since;
  std::function<void()> m_beforeEnding;
  bool m_done = false;
  std::thread m_thread;  // last: it starts with everything above in place
};

}  // namespace ovtest
