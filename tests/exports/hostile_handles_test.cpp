// Every exported function that takes a handle, called with handles that are
// not open ones and every other argument zero or null: it must return at
// once, touch nothing and say why it failed. The calls come from the table
// of exported functions, so a function added to it is tested here without
// a line of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "exported_functions.h"
#include "rollwise.h"

namespace {

TEST(ExportedFunctions, EveryHandleFunctionRefusesHandlesThatAreNotOpen) {
  JX_HANDLE closed = JX_Port_OpenMemoryBuffer(8);
  ASSERT_NE(closed, nullptr);
  ASSERT_EQ(JX_Port_Close(closed), 1);
  int foreign = 0;
  const struct {
    const char *what;
    JX_HANDLE handle;
  } handles[] = {{"null", nullptr}, {"closed", closed}, {"foreign", &foreign}};

  int called = 0;
  for (const auto &[what, h] : handles) {
    SCOPED_TRACE(what);
#define ROLLWISE_CALL_WITH_HANDLE(name, takes_handle, has_integer, call)                                  \
  if (takes_handle) {                                                                                      \
    SCOPED_TRACE(#name);                                                                                   \
    (void)call;                                                                                            \
    EXPECT_NE(rollwise_last_error(), ROLLWISE_E_OK);                                                       \
    EXPECT_NE(std::string(rollwise_last_error_message()), "");                                            \
    ++called;                                                                                              \
  }
    ROLLWISE_EXPORTED_FUNCTIONS(ROLLWISE_CALL_WITH_HANDLE)
#undef ROLLWISE_CALL_WITH_HANDLE
  }
  EXPECT_GT(called, 0);
  EXPECT_EQ(foreign, 0);
}

}  // namespace
