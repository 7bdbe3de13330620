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
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace rwtest {

inline bool InPrivateNetwork() { return std::getenv("ROLLWISE_IN_NETNS") != nullptr; }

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

// For a suite whose every test needs the namespace (its own main() calls
// this first): outside, re-executes the whole program inside it and does
// not return; returns when already inside, when namespaces are not
// available (the tests then skip themselves) and for listing the tests.
inline void RunSuiteInPrivateNetwork(char **argv) {
  if (InPrivateNetwork()) return;
  for (char **a = argv; *a; ++a)
    if (std::strncmp(*a, "--gtest_list_tests", 18) == 0) return;
  std::string script = std::string(ROLLWISE_SOURCE_DIR) + "/scripts/netns-run";
  if (std::system((script + " true >/dev/null 2>&1").c_str()) != 0) return;
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return;
  self[n] = '\0';
  std::vector<char *> args = {script.data(), const_cast<char *>("env"), const_cast<char *>("ROLLWISE_IN_NETNS=1"), self};
  for (char **a = argv + 1; *a; ++a) args.push_back(*a);
  args.push_back(nullptr);
  ::execv(script.c_str(), args.data());
  std::perror("netns-run");
  std::_Exit(127);
}

}  // namespace rwtest
