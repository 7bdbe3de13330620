// The per-thread failure reason every exported call leaves behind, and the
// log handler that takes the library's diagnostic lines.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"

namespace {

TEST(ErrorReason, EachCallLeavesItsOwnReasonOnItsOwnThread) {
  // A hex command generator is an open handle that is neither a memory buffer nor a serial port,
  // which the wrong-kind cases need.
  JX_HANDLE hex = JX_Port_OpenHexCmdGenerator(64);
  ASSERT_NE(hex, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK);

  struct Case {
    const char *name;
    int (*call)(JX_HANDLE);
    JX_HANDLE handle;
    int code;
    // A fragment that must appear in the message text, not the whole message.
    const char *words;
  } cases[] = {
      {"null handle", [](JX_HANDLE h) { return JX_Port_IsOpened(h); }, nullptr, ROLLWISE_E_INVALID_HANDLE, "null"},
      {"never opened", [](JX_HANDLE h) { return JX_Port_IsOpened(h); }, reinterpret_cast<JX_HANDLE>(0x1234),
       ROLLWISE_E_INVALID_HANDLE, "not open"},
      {"memory function on a hex handle", [](JX_HANDLE h) { return JX_Port_GetMemoryBufferDataLength(h); }, hex,
       ROLLWISE_E_WRONG_PORT_KIND, "memory buffer"},
      {"serial function on a hex handle", [](JX_HANDLE h) { return JX_Port_SetComBaudrate(h, 9600); }, hex,
       ROLLWISE_E_WRONG_PORT_KIND, "serial"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Every case fails, and a failed call returns 0.
    EXPECT_EQ(c.call(c.handle), 0);
    EXPECT_EQ(rollwise_last_error(), c.code);
    EXPECT_NE(std::string(rollwise_last_error_message()).find(c.words), std::string::npos)
        << rollwise_last_error_message();
    // Another thread's calls neither see nor change this thread's reason.
    std::thread([] {
      // A new thread starts with no reason even while the main thread holds one, and its own
      // failing call must not reach the main thread.
      EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK);
      JX_Port_IsOpened(nullptr);
    }).join();
    EXPECT_EQ(rollwise_last_error(), c.code);
    // A call that succeeds clears it.
    EXPECT_EQ(JX_Port_IsOpened(hex), 1);
    // The succeeding call on the hex handle resets both the code to OK and the message to empty.
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OK);
    EXPECT_STREQ(rollwise_last_error_message(), "");
  }
  // After close the same handle counts as invalid, so IsOpened returns 0 and sets
  // ROLLWISE_E_INVALID_HANDLE.
  JX_Port_Close(hex);
  EXPECT_EQ(JX_Port_IsOpened(hex), 0);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_HANDLE);
}

TEST(ErrorReason, EveryCodeHasItsOwnName) {
  std::set<std::string> names;
  // Fewer distinct names than codes in the range would mean two codes share a name.
  for (int code = ROLLWISE_E_OK; code <= ROLLWISE_E_INTERNAL; ++code) names.insert(rollwise_error_name(code));
  EXPECT_EQ(names.size(), size_t(ROLLWISE_E_INTERNAL + 1));
  EXPECT_EQ(names.count("unknown error code"), 0u);
  // Codes just outside the range on both sides get the fallback name.
  EXPECT_STREQ(rollwise_error_name(-1), "unknown error code");
  EXPECT_STREQ(rollwise_error_name(ROLLWISE_E_INTERNAL + 1), "unknown error code");
}

// Shared with Collect through the user pointer; the two flags switch on its extra behaviour.
struct Collected {
  std::mutex mutex;
  std::vector<std::pair<int, std::string>> lines;
  bool callLibrary = false;
  bool resetFromInside = false;
};

void Collect(int level, const char *message, void *user) {
  auto *c = static_cast<Collected *>(user);
  {
    std::lock_guard lock(c->mutex);
    c->lines.emplace_back(level, message);
  }
  // A handler may use the library, failing calls included, and may take
  // itself away; neither waits for itself.
  if (c->callLibrary) JX_Port_IsOpened(nullptr);
  // Taking the handler away from inside itself must return without waiting on the call in
  // progress.
  if (c->resetFromInside) rollwise_set_log_handler(nullptr, nullptr);
}

TEST(LogHandler, TakesEveryFailureReasonAndCanBeChangedFromAnywhere) {
  Collected c;
  rollwise_set_log_handler(&Collect, &c);
  JX_Port_IsOpened(nullptr);
  // The line is already there right after the call returns, so the handler runs before the failing
  // call returns.
  ASSERT_EQ(c.lines.size(), 1u);
  EXPECT_EQ(c.lines[0].first, ROLLWISE_LOG_WARNING);
  EXPECT_NE(c.lines[0].second.find("the handle is null"), std::string::npos);
  EXPECT_EQ(c.lines[0].second.find('\n'), std::string::npos);

  c.callLibrary = true;
  JX_Port_IsOpened(nullptr);
  // One line more, from the outer call; the failing call made inside the handler adds none.
  EXPECT_EQ(c.lines.size(), 2u) << "the handler's own failing call must not reach it again";

  // Lines from many threads arrive whole.
  c.callLibrary = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {
      for (int j = 0; j < 50; ++j) JX_Port_IsOpened(nullptr);
    });
  for (auto &t : threads) t.join();
  // 2 earlier lines plus 4 threads × 50 calls gives 202, so no line is lost across threads.
  EXPECT_EQ(c.lines.size(), 202u);

  c.resetFromInside = true;
  JX_Port_IsOpened(nullptr);
  EXPECT_EQ(c.lines.size(), 203u);
  JX_Port_IsOpened(nullptr);
  // After the handler removed itself, a failing call adds nothing.
  EXPECT_EQ(c.lines.size(), 203u) << "the handler was taken away";
}

}  // namespace
