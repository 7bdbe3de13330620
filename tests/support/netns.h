// Tests that list interfaces or rely on name resolution failing run inside
// a private network namespace (scripts/netns-run), where the only
// interface is loopback and no packet can leave the machine. A test calls
// RunInPrivateNetwork() first: outside the namespace it re-runs itself
// there and reports that run's result; inside it returns true.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/support/private_network.h"

namespace rwtest {

// Returns true when the caller is inside the namespace and should run its
// body; otherwise runs the current test there and records the outcome.
inline bool RunInPrivateNetwork() {
  if (InPrivateNetwork()) return true;
  const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    ADD_FAILURE() << "cannot find the test binary";
    return false;
  }
  self[n] = '\0';
  std::string script = std::string(ROLLWISE_SOURCE_DIR) + "/scripts/netns-run";
  // The namespace check comes first so that "unavailable" is told apart
  // from a failing test.
  std::string probe = script + " true >/dev/null 2>&1";
  if (std::system(probe.c_str()) != 0) {
    // Recorded as a skip, so that a machine without namespaces never
    // counts these tests as passed.
    GTEST_MESSAGE_AT_(__FILE__, __LINE__, "private network namespaces are not available here",
                      ::testing::TestPartResult::kSkip);
    return false;
  }
  std::string command = script + " env ROLLWISE_IN_NETNS=1 '" + self + "' '" + filter + "'";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run inside the namespace failed";
  return false;
}

}  // namespace rwtest
