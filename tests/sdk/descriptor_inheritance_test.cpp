// Programs the application starts inherit none of the library's
// descriptors: a child that could write into the print file, the printer's
// socket or its serial line would be a way around the application.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <dirent.h>
#include <map>
#include <string>

#include "rollwise.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/pty_port.h"
#include "tests/support/temp_folder.h"

namespace {

// This process's descriptors and what each one is.
std::map<int, std::string> OpenDescriptors() {
  std::map<int, std::string> fds;
  DIR *dir = opendir("/proc/self/fd");
  if (dir == nullptr) return fds;
  const int own = dirfd(dir);
  while (dirent *e = readdir(dir)) {
    const int fd = std::atoi(e->d_name);
    if (e->d_name[0] == '.' || fd == own) continue;
    char target[512] = {};
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    if (readlink(link.c_str(), target, sizeof target - 1) > 0) fds[fd] = target;
  }
  closedir(dir);
  return fds;
}

// The descriptors a child started now holds, as the child itself lists
// them ("fd target" lines).
std::string ChildDescriptors() {
  FILE *child = popen("sh -c 'for f in /proc/$$/fd/*; do echo \"${f##*/} $(readlink \"$f\")\"; done'", "r");
  if (child == nullptr) return {};
  std::string out = "\n";
  char line[512];
  while (std::fgets(line, sizeof line, child)) out += line;
  pclose(child);
  return out;
}

TEST(Descriptors, NoneOfTheLibrarysReachAStartedProgram) {
  rwtest::TempFolder folder("inherit");
  const std::string path = (folder.path() / "print.bin").string();
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int port = rwtest::BindLoopback(listener);
  ASSERT_NE(port, 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  rwtest::PtyDevice line;
  ASSERT_FALSE(line.slavePath.empty());

  const auto before = OpenDescriptors();
  JX_HANDLE file = JX_Port_OpenFile(path.c_str());
  JX_HANDLE tcp = JX_Port_OpenTcp(nullptr, "127.0.0.1", port, 2000, ROLLWISE_STATUS_PUSH_OFF);
  JX_HANDLE udp = JX_Proto_OpenUdp(nullptr, 0, "127.0.0.1", rwtest::UnusedLoopbackPort(SOCK_DGRAM));
  JX_HANDLE serial = JX_Port_OpenCom(line.slavePath.c_str(), 115200, 8, 0, 0, 0, ROLLWISE_STATUS_PUSH_OFF);
  ASSERT_NE(file, nullptr) << rollwise_last_error_message();
  ASSERT_NE(tcp, nullptr) << rollwise_last_error_message();
  ASSERT_NE(udp, nullptr) << rollwise_last_error_message();
  ASSERT_NE(serial, nullptr) << rollwise_last_error_message();
  const auto after = OpenDescriptors();

  const std::string inherited = ChildDescriptors();
  ASSERT_FALSE(inherited.empty()) << "the child listed nothing";
  int ours = 0;
  for (const auto &[fd, target] : after) {
    if (before.count(fd) && before.at(fd) == target) continue;
    ++ours;
    EXPECT_EQ(inherited.find("\n" + std::to_string(fd) + " " + target + "\n"), std::string::npos)
        << "descriptor " << fd << " (" << target << ") reached the child";
  }
  // The file, the sockets, the line and their wake-up descriptors.
  EXPECT_GE(ours, 4);

  // Without its listener the connection is reset, and closes at once.
  ::close(listener);
  for (JX_HANDLE h : {file, tcp, udp, serial}) JX_Port_Close(h);
}

}  // namespace
