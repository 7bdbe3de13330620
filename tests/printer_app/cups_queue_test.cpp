// The application as a CUPS queue: a cupsd of the test's own (its
// configuration, spool and logs in a temporary folder, listening on a free
// loopback port) adds it with lpadmin -m everywhere, and lp prints to it.
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "printer_app/fixture.h"

namespace apptest {
namespace {

int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &length);
  ::close(fd);
  return ntohs(a.sin_port);
}

class CupsDaemon {
 public:
  explicit CupsDaemon(const std::string &dir) : dir_(dir), port_(FreePort()) {
    for (const char *sub : {"", "/conf", "/cache", "/state", "/spool", "/log", "/temp", "/bin", "/bin/backend"})
      ::mkdir((dir + sub).c_str(), 0755);
    // The ipp backend runs as root only when no one else may run it: a copy
    // of the system's own, kept private, so that it reads the spool here.
    std::filesystem::copy_file("/usr/lib/cups/backend/ipp", dir + "/bin/backend/ipp");
    ::chmod((dir + "/bin/backend/ipp").c_str(), 0700);
    // The rest of the server's programs (cups-exec among them) are the system's.
    for (const auto &entry : std::filesystem::directory_iterator("/usr/lib/cups"))
      if (entry.path().filename() != "backend")
        std::filesystem::create_symlink(entry.path(), dir + "/bin/" + entry.path().filename().string());
    std::ofstream(dir + "/conf/cupsd.conf")
        << "Listen 127.0.0.1:" << port_ << "\nLogLevel debug\nBrowsing No\nBrowseLocalProtocols none\n"
        << "DefaultAuthType None\nWebInterface No\n"
        << "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
        << "<Location /admin>\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    std::ofstream(dir + "/conf/cups-files.conf")
        << "ServerRoot " << dir << "/conf\nServerBin " << dir << "/bin\nRequestRoot " << dir << "/spool\n"
        << "CacheDir " << dir << "/cache\nStateDir " << dir << "/state\nTempDir " << dir << "/temp\n"
        << "AccessLog " << dir << "/log/access_log\nErrorLog " << dir << "/log/error_log\n"
        << "PageLog " << dir << "/log/page_log\n";
    const std::string conf = dir + "/conf/cupsd.conf", files = dir + "/conf/cups-files.conf";
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) ::_exit(127);
      // No DNS-SD: the bus that would reach Avahi is pointed nowhere.
      ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/dnssd-off", 1);
      ::execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
      ::_exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until && !ready_) {
      ready_ = rwtest::VPrinterProcess::ConnectLoopback(port_) >= 0;
      if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~CupsDaemon() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool Ready() const { return ready_; }
  // Runs a CUPS command against this daemon; its exit status and output.
  IppResult Run(const std::string &command) const {
    IppResult result;
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(
        ::popen(("CUPS_SERVER=127.0.0.1:" + std::to_string(port_) + " " + command + " 2>&1").c_str(), "r"),
        ::pclose);
    char buffer[1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) result.output.append(buffer, n);
    int status = ::pclose(pipe.release());
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

 private:
  std::string dir_;
  int port_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

class CupsQueue : public PrinterAppTest {};

TEST_F(CupsQueue, AddedWithLpadminEverywhereItPrintsWhatLpSends) {
  // cupsd hands jobs to its backend as root only when it runs as root.
  if (::geteuid() != 0) GTEST_SKIP() << "a cupsd of the test's own needs root";
  Start();
  CupsDaemon cups(dir_ + "/cups");
  ASSERT_TRUE(cups.Ready());
  IppResult added = cups.Run("lpadmin -p receipt -v " + uri_ + " -m everywhere -E");
  ASSERT_EQ(added.exit_code, 0) << added.output;
  ASSERT_TRUE(WritePng(File("logo.png"), Picture(576, 200, 188, 40, 200, 120)));
  IppResult sent = cups.Run("lp -d receipt " + File("logo.png"));
  ASSERT_EQ(sent.exit_code, 0) << sent.output;

  auto renders = WaitForRenders(*printer_, 1, 30000);
  ASSERT_EQ(renders.size(), 1u);
  Grey receipt = ReadPng(JsonField(renders[0], "file"));
  EXPECT_EQ(receipt.width, 576);
  EXPECT_GT(receipt.DarkShare(192, 44, 192, 112), 0.9);
  EXPECT_LT(receipt.DarkShare(0, 0, 180, receipt.height), 0.02);
}

}  // namespace
}  // namespace apptest
