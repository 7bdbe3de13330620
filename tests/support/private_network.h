// Moving a whole program into a private network namespace
// (scripts/netns-run): its only interface is loopback, so whatever it
// broadcasts or lists reaches nothing beyond this machine.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace rwtest {

inline bool InPrivateNetwork() { return std::getenv("ROLLWISE_IN_NETNS") != nullptr; }

// For a program whose every part needs the namespace (a test suite or a
// benchmark; its main() calls this first). Outside, it re-executes the
// program inside and does not return. It returns when already inside,
// when namespaces are not available (InPrivateNetwork() stays false: the
// program skips what needs one) and for listing a suite's tests.
inline void RunProgramInPrivateNetwork(char **argv) {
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
