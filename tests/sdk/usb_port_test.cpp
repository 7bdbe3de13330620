// USB printers through the exported opens, against a fixture device tree
// whose nodes are pseudo-terminals: which printer each name form reaches,
// the remembered device paths in rollwise.ini, the 64-byte packets, and a
// printer that goes away while open.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"
#include "support/device_tree_fixture.h"

namespace {

using rwtest::DeviceTree;

std::string ReadFile(const std::filesystem::path &p) {
  // Reads the whole file in binary mode; a missing file gives an empty string.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Which fixture printer a handle reaches: writes one byte and sees where
// the packet arrives.
std::string Reached(DeviceTree &tree, JX_HANDLE h) {
  // A USB write goes out padded to a 64-byte packet, so even one byte reaches its node as 64
  // bytes. Each node is polled for 50 ms.
  if (JX_Port_Write(h, "!", 1, 1000) != 1) return "write failed";
  for (const char *node : {"usb/lp0", "usb/lp1", "usb/lp2"}) {
    auto *pty = tree.Pty(node);
    if (pty && pty->Receive(64, 50).size() == 64) return node;
  }
  return "nowhere";
}

struct OpenEvents {
  // The event handlers are plain function pointers, so the shared state is static. The constructor
  // clears it and registers the handlers, and the destructor removes them.
  static inline std::mutex mu;
  static inline std::vector<std::string> failed;
  static inline std::atomic<int> closed{0};
  OpenEvents() {
    Clear();
    JX_Port_AddOnPortOpenFailedEvent(&OnFailed, nullptr);
    JX_Port_AddOnPortClosedEvent(&OnClosed, nullptr);
  }
  ~OpenEvents() {
    JX_Port_RemoveOnPortOpenFailedEvent(&OnFailed);
    JX_Port_RemoveOnPortClosedEvent(&OnClosed);
  }
  static void Clear() {
    std::lock_guard l(mu);
    failed.clear();
    closed = 0;
  }
  static std::vector<std::string> Failed() {
    std::lock_guard l(mu);
    return failed;
  }
  static void OnFailed(JX_HANDLE h, const char *name, void *) {
    std::lock_guard l(mu);
    // A non-null handle adds a "handle " prefix. The tests expect none, so failed opens must
    // report a null handle.
    failed.push_back(std::string(h ? "handle " : "") + (name ? name : "(null)"));
  }
  static void OnClosed(JX_HANDLE, void *) { ++closed; }
};

class UsbPort : public ::testing::Test {
 protected:
  // Every test starts with all fixture printers plugged in.
  void SetUp() override { tree_.PlugAll(); }
  DeviceTree tree_;
};

// The name forms are a device path, VID/PID in hex, VID/PID with an MI interface, product\serial
// (optionally with MI), and a string that begins with a product name.
TEST_F(UsbPort, EachNameFormReachesItsPrinter) {
  const std::string lp1 = (tree_.Dev() / "usb/lp1").string();
  struct Case {
    std::string name, reaches;
  } cases[] = {
      {lp1, "usb/lp1"},
      {"VID:0x0483,PID:0x5720", "usb/lp0"},
      {"VID:0x1fc9,PID:0x2016", "usb/lp1"},  // lower-case digits too
      {"VID:0x1FC9,PID:0x2016,MI:01", "usb/lp1"},
      {"RP80\\SN0001", "usb/lp0"},
      {"RP58 Combo\\SN0002,MI:01", "usb/lp1"},
      {"RP58 Combo on the counter", "usb/lp1"},  // begins with a product string
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    JX_HANDLE h = JX_Port_OpenUsb(c.name.c_str(), 0);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    EXPECT_EQ(Reached(tree_, h), c.reaches);
    JX_Port_Close(h);
  }
}

TEST_F(UsbPort, NamesThatFitNoPrinterFailWithOneEventAndTheReason) {
  OpenEvents events;
  // Wrong PID, wrong interface, VID/PID without 0x, an unknown product, and a path under a
  // non-directory.
  const char *names[] = {"VID:0x0483,PID:0x5721", "VID:0x1FC9,PID:0x2016,MI:00", "VID:483,PID:5720", "RP90\\SN0001",
                         "/dev/null/lp9"};
  for (const char *name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(JX_Port_OpenUsb(name, 0), nullptr);
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OPEN_FAILED);
    // Each failure sets ROLLWISE_E_OPEN_FAILED and puts the name into the error message.
    EXPECT_NE(std::string(rollwise_last_error_message()).find(name), std::string::npos)
        << rollwise_last_error_message();
  }
  rwtest::WaitForEvents([&] { return OpenEvents::Failed().size() >= std::size(names); });
  // Each event fires on a thread of its own, so in no set order.
  auto failed = OpenEvents::Failed();
  std::vector<std::string> expected(std::begin(names), std::end(names));
  // Both lists are sorted before comparing, which checks exactly one failed event per name
  // whatever the arrival order.
  std::sort(failed.begin(), failed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(failed, expected);
  // A null name or an empty string is an invalid argument rather than a failed open.
  EXPECT_EQ(JX_Port_OpenUsb(nullptr, 0), nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_ARGUMENT);
  EXPECT_EQ(JX_Proto_OpenUsb(""), nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_ARGUMENT);
}

TEST_F(UsbPort, AWriteGoesOutAsWholePacketsAndReportsTheCallersCount) {
  JX_HANDLE h = JX_Port_OpenUsb("VID:0x0483,PID:0x5720", 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  // The write returns the caller's 5 bytes, but the node receives 5 bytes plus 59 zeros.
  EXPECT_EQ(JX_Port_Write(h, "\x1b@abc", 5, 1000), 5);
  EXPECT_EQ(tree_.Pty("usb/lp0")->Receive(64), std::string("\x1b@abc", 5) + std::string(59, '\0'));
  std::string block(64, 'x'), longer(65, 'y');
  EXPECT_EQ(JX_Port_Write(h, block.data(), 64, 1000), 64);
  EXPECT_EQ(tree_.Pty("usb/lp0")->Receive(64).size(), 64u);
  EXPECT_EQ(JX_Port_Write(h, longer.data(), 65, 1000), 65);
  // 65 bytes need two packets, so 128 bytes arrive: the data plus 63 zeros of padding.
  EXPECT_EQ(tree_.Pty("usb/lp0")->Receive(128), longer + std::string(63, '\0'));
  // The printer's answers come back whole.
  tree_.Pty("usb/lp0")->Send("\x12\x34", 2);
  unsigned char got[2] = {};
  EXPECT_EQ(JX_Port_Read(h, got, 2, 1000), 2);
  EXPECT_EQ(got[1], 0x34);
  // Setting a baud rate on a USB handle returns 0.
  EXPECT_EQ(JX_Port_SetComBaudrate(h, 9600), 0);
  JX_Port_Close(h);
}

TEST_F(UsbPort, AnIdentifierOpenIsRememberedAndTheNextOpenUsesIt) {
  JX_HANDLE h = JX_Port_OpenUsb("VID:0x0483,PID:0x5720", 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  JX_Port_Close(h);
  struct stat st{};
  // The remembered-path file is a regular file, not a link, with mode 0600, and it names
  // /dev/usb/lp0.
  ASSERT_EQ(::lstat(tree_.Ini().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(ReadFile(tree_.Ini()).find("/dev/usb/lp0"), std::string::npos) << ReadFile(tree_.Ini()).substr(0, 300);

  // With the printer gone from sysfs only the remembered path still leads
  // to its node.
  std::filesystem::remove_all(tree_.Sys() / "class/usbmisc/lp0");
  h = JX_Port_OpenUsb("VID:0x0483,PID:0x5720", 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  EXPECT_EQ(Reached(tree_, h), "usb/lp0");
  JX_Port_Close(h);
}

TEST_F(UsbPort, APrinterThatMovedIsFoundAgainAndRememberedAnew) {
  for (const char *name : {"VID:0x0483,PID:0x5720", "RP80\\SN0001"}) {
    JX_HANDLE h = JX_Port_OpenUsb(name, 0);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    JX_Port_Close(h);
  }
  // Replugged: the printer is lp2 now, and lp0 serves the other one.
  const auto interface = tree_.UsbInterface("lp0");
  std::filesystem::remove_all(tree_.Sys() / "class/usbmisc/lp0");
  std::filesystem::create_directories(tree_.Sys() / "class/usbmisc/lp2");
  std::filesystem::create_symlink(interface, tree_.Sys() / "class/usbmisc/lp2/device");
  tree_.Plug("usb/lp2");
  std::filesystem::create_directories(tree_.Sys() / "class/usbmisc/lp0");
  std::filesystem::create_symlink(tree_.UsbInterface("lp1"), tree_.Sys() / "class/usbmisc/lp0/device");

  for (const char *name : {"VID:0x0483,PID:0x5720", "RP80\\SN0001"}) {
    SCOPED_TRACE(name);
    JX_HANDLE h = JX_Port_OpenUsb(name, 0);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    EXPECT_EQ(Reached(tree_, h), "usb/lp2");
    JX_Port_Close(h);
  }
  const std::string ini = ReadFile(tree_.Ini());
  EXPECT_EQ(ini.find("/dev/usb/lp0"), std::string::npos) << ini.substr(0, 300);
  EXPECT_NE(ini.find("/dev/usb/lp2"), std::string::npos) << ini.substr(0, 300);
}

TEST_F(UsbPort, AHostileSettingsFileIsNeitherTrustedNorLeftBroken) {
  // The key VID%3A0x0483%2CPID%3A0x5720 is the identifier with ':' and ',' percent-escaped.
  // `planted` points it at lp1, yet every case must still reach lp0.
  const std::string planted = (tree_.Dev() / "usb/lp1").string();
  const auto decoy = tree_.Settings().parent_path() / "decoy.ini";
  struct Case {
    const char *what;
    std::string text;
    bool link;
  } cases[] = {
      {"a line of a megabyte", "[Port]\n" + std::string(1 << 20, 'a') + "=b\n", false},
      {"binary bytes", std::string("\x00\xff[Port]\n\x01=\x02\n\0\0", 16), false},
      {"no section", "VID%3A0x0483%2CPID%3A0x5720=" + planted + "\n", false},
      {"a link in place of the file", "[Port]\nVID%3A0x0483%2CPID%3A0x5720=" + planted + "\n", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Removed first so that each case writes its own file or link.
    std::filesystem::remove(tree_.Ini());
    if (c.link) {
      DeviceTree::Write(decoy, c.text);
      std::filesystem::create_symlink(decoy, tree_.Ini());
    } else {
      std::ofstream(tree_.Ini(), std::ios::binary) << c.text;
    }
    JX_HANDLE h = JX_Port_OpenUsb("VID:0x0483,PID:0x5720", 0);
    ASSERT_NE(h, nullptr) << rollwise_last_error_message();
    EXPECT_EQ(Reached(tree_, h), "usb/lp0");
    JX_Port_Close(h);
    struct stat st{};
    ASSERT_EQ(::lstat(tree_.Ini().c_str(), &st), 0);
    // After each open the file is again a regular file with a [Port] section, a final newline and
    // an entry whose value starts with '/'.
    EXPECT_TRUE(S_ISREG(st.st_mode));
    const std::string now = ReadFile(tree_.Ini());
    EXPECT_NE(now.find("[Port]\n"), std::string::npos);
    ASSERT_FALSE(now.empty());
    EXPECT_EQ(now.back(), '\n');
    EXPECT_NE(now.find("=/"), std::string::npos) << now.substr(0, 300);
    if (c.link) {
      // In the link case the decoy keeps what DeviceTree::Write put there; nothing was written
      // through the link.
      EXPECT_EQ(ReadFile(decoy), c.text + "\n");
    }
  }
  // A settings folder that is a link is refused outright: the open still
  // works, and nothing is written through the link.
  std::filesystem::remove_all(tree_.Settings());
  std::filesystem::create_directories(tree_.Settings().parent_path() / "elsewhere");
  std::filesystem::create_symlink(tree_.Settings().parent_path() / "elsewhere", tree_.Settings());
  JX_HANDLE h = JX_Port_OpenUsb("VID:0x0483,PID:0x5720", 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  JX_Port_Close(h);
  // The folder the link points to stays empty, so nothing was written there.
  EXPECT_TRUE(std::filesystem::is_empty(tree_.Settings().parent_path() / "elsewhere"));
}

TEST_F(UsbPort, AnUnpluggedPrinterEndsItsHandleOnce) {
  OpenEvents events;
  JX_HANDLE h = JX_Port_OpenUsb("VID:0x0483,PID:0x5720", 0);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  tree_.Unplug("usb/lp0");
  tree_.Pty("usb/lp0")->Hangup();
  // Polls up to 200 times at 10 ms intervals until the handle reports closed.
  for (int i = 0; i < 200 && JX_Port_IsOpened(h); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(JX_Port_IsOpened(h), 0);
  EXPECT_LE(JX_Port_Write(h, "x", 1, 100), 0);
  rwtest::WaitForEvents([] { return OpenEvents::closed.load() >= 1; });
  // The handle ended on its own, so Close returns 0. The 50 ms wait that follows would let a
  // second closed event be counted.
  EXPECT_EQ(JX_Port_Close(h), 0);  // the handle already ended by itself
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(OpenEvents::closed.load(), 1);
}

TEST_F(UsbPort, APrinterHeldByAnotherOpenIsRefused) {
  JX_HANDLE a = JX_Port_OpenUsb("VID:0x0483,PID:0x5720", 0);
  ASSERT_NE(a, nullptr) << rollwise_last_error_message();
  // A second open of the same node fails with ROLLWISE_E_OPEN_FAILED and "in use" in the message.
  // Once the first handle closes, it succeeds.
  EXPECT_EQ(JX_Proto_OpenUsb((tree_.Dev() / "usb/lp0").c_str()), nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OPEN_FAILED);
  EXPECT_NE(std::string(rollwise_last_error_message()).find("in use"), std::string::npos)
      << rollwise_last_error_message();
  JX_Port_Close(a);
  JX_HANDLE b = JX_Proto_OpenUsb((tree_.Dev() / "usb/lp0").c_str());
  EXPECT_NE(b, nullptr) << rollwise_last_error_message();
  JX_Port_Close(b);
}

TEST_F(UsbPort, EachAttemptIsLoggedInAPrivateFile) {
  const auto logs = tree_.Settings().parent_path() / "logs";
  JX_Logger_SetDebugLogToDir(logs.c_str());
  JX_HANDLE h = JX_Port_OpenUsb("RP80\\SN0001", 0);
  // Logging is switched off again right after the open, so only this attempt is logged.
  JX_Logger_SetDebugLogToDir(nullptr);
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  JX_Port_Close(h);
  std::string all;
  for (const auto &e : std::filesystem::directory_iterator(logs)) {
    struct stat st{};
    ASSERT_EQ(::lstat(e.path().c_str(), &st), 0);
    // Each log file must have mode 0600.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    all += ReadFile(e.path());
  }
  // The log holds both an "Open failed." and an "Open success." line for the name, each ending in
  // CR LF.
  EXPECT_NE(all.find("Open failed. RP80\\SN0001\r\n"), std::string::npos) << all;
  EXPECT_NE(all.find("Open success. RP80\\SN0001\r\n"), std::string::npos) << all;
}

}  // namespace
