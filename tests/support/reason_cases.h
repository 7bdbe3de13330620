// Tables of failing calls and the reason each must leave.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "rollwise.h"

namespace rwtest {

// One failing call: `fails()` runs it and says whether it returned the
// failure value the header gives; the reason must have `code` and contain
// `words`.
struct ReasonCase {
  const char *name;
  std::function<bool()> fails;
  int code;
  std::string words;
};

inline void ExpectReasons(const std::vector<ReasonCase> &cases) {
  for (const ReasonCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.fails());
    EXPECT_EQ(rollwise_last_error(), c.code) << rollwise_error_name(rollwise_last_error()) << ": "
                                             << rollwise_last_error_message();
    EXPECT_NE(std::string(rollwise_last_error_message()).find(c.words), std::string::npos)
        << rollwise_last_error_message();
  }
}

}  // namespace rwtest
