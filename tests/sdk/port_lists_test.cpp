// The port lists, the parallel printer and the Bluetooth entry points
// against a fixture device tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstring>
#include <string>
#include <vector>

#include "rollwise.h"
#include "support/device_tree_fixture.h"

namespace {

using rwtest::DeviceTree;
using Lister = int (*)(char *, int, int *);

// The texts of a list up to its empty text.
std::vector<std::string> Texts(const std::vector<char> &buffer) {
  // Each step starts the next text just past the previous one and its terminating zero; the walk
  // ends at an empty text or at the buffer's end. For example, "a\0bc\0\0" gives "a" at 0, "bc" at
  // 2, and stops at the zero at 5.
  std::vector<std::string> out;
  for (size_t at = 0; at < buffer.size() && buffer[at] != '\0'; at += out.back().size() + 1)
    out.emplace_back(&buffer[at]);
  return out;
}

class PortLists : public ::testing::Test {
 protected:
  // Every device of the fixture is plugged in before each test, so each test starts from the full
  // tree and unplugs only what it needs gone.
  void SetUp() override { tree_.PlugAll(); }
  // These are the full paths the lists report, built from the fixture's own device directory.
  std::string Dev(const char *node) const { return (tree_.Dev() / node).string(); }
  DeviceTree tree_;
};

TEST_F(PortLists, FullBuffersListEveryPortInOrder) {
  struct Case {
    const char *what;
    Lister list;
    std::vector<std::string> expected;
  } cases[] = {
      {"serial", JX_Port_EnumCom, {Dev("ttyS0"), Dev("ttyUSB0"), Dev("ttyACM0")}},
      {"parallel", JX_Port_EnumLpt, {Dev("lp0")}},
      {"usb",
       JX_Port_EnumUsb,
       {"VID:0x0483,PID:0x5720", "VID:0x1FC9,PID:0x2016,MI:01", Dev("usb/lp0"), Dev("usb/lp1")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    int needed = -1;
    // A null buffer of size 0 only asks for the size, so the count is 0 while needed is filled in.
    EXPECT_EQ(c.list(nullptr, 0, &needed), 0);
    int sum = 0;
    // The reported size is each text's length plus two bytes. For a 10-byte path, 12 bytes are
    // counted.
    for (const auto &e : c.expected) sum += static_cast<int>(e.size()) + 2;
    EXPECT_EQ(needed, sum);
    // The 0x7f fill shows which bytes the lister left untouched. Texts then reads only up to the
    // first empty text.
    std::vector<char> buffer(static_cast<size_t>(needed), '\x7f');
    int again = 0;
    // With exactly the reported size, every entry fits. The return value is the entry count, and
    // the same size is reported again.
    EXPECT_EQ(c.list(buffer.data(), needed, &again), static_cast<int>(c.expected.size()));
    EXPECT_EQ(again, needed);
    EXPECT_EQ(Texts(buffer), c.expected);
    // The needed pointer may be null; the count is still returned.
    EXPECT_EQ(c.list(buffer.data(), needed, nullptr), static_cast<int>(c.expected.size()));
  }
}

TEST_F(PortLists, ShortBuffersTakeOnlyWholeEntries) {
  // Two serial ports, so a buffer can hold the first and not the second.
  tree_.Unplug("ttyACM0");
  const std::string first = Dev("ttyS0"), second = Dev("ttyUSB0");
  // This is the size the lister reports for two entries, at two bytes over each text.
  const int both = static_cast<int>(first.size() + second.size()) + 4;
  // This is the first text, its zero and the final empty text: the least room that yields one
  // entry.
  const int oneAndEnd = static_cast<int>(first.size()) + 2;
  struct Case {
    int size, count;
    std::vector<std::string> texts;
  } cases[] = {
      {oneAndEnd - 1, 0, {}},
      {oneAndEnd, 1, {first}},
      {both - 2, 1, {first}},  // room for both texts, but not the final empty one
      {both - 1, 2, {first, second}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    // Sixteen spare bytes past the size given to the lister stay at 0x7f. The loop below checks
    // them, so any write past that size fails the test.
    std::vector<char> buffer(static_cast<size_t>(c.size) + 16, '\x7f');
    int needed = 0;
    EXPECT_EQ(JX_Port_EnumCom(buffer.data(), c.size, &needed), c.count);
    // The full size is reported whatever the buffer holds, even when only part of the list fit.
    EXPECT_EQ(needed, both);
    EXPECT_EQ(Texts(buffer), c.texts);
    for (size_t i = static_cast<size_t>(c.size); i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '\x7f') << i;
  }
  // The USB list splits its buffer between the identifiers and the paths.
  std::vector<char> buffer(24 + 1, '\x7f');
  int needed = 0;
  // The first identifier is 21 characters. With its zero and the final empty text it takes 23
  // bytes and fits in 24. The next identifier is longer, so only one entry is written.
  EXPECT_EQ(JX_Port_EnumUsb(buffer.data(), 24, &needed), 1);
  EXPECT_EQ(Texts(buffer), std::vector<std::string>{"VID:0x0483,PID:0x5720"});
  // The byte just past the given size stays at its fill value.
  EXPECT_EQ(buffer[24], '\x7f');
  EXPECT_GT(needed, 24);
}

TEST_F(PortLists, BadBuffersAndUnreadableTreesSayWhy) {
  int needed = 0;
  // A null buffer with a nonzero size is rejected as an invalid argument, yet the needed size is
  // still reported.
  EXPECT_EQ(JX_Port_EnumCom(nullptr, 64, &needed), 0);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_ARGUMENT);
  EXPECT_GT(needed, 0);
  char one[4];
  // A negative size is rejected the same way, even with no needed pointer.
  EXPECT_EQ(JX_Port_EnumUsb(one, -1, nullptr), 0);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_ARGUMENT);
  // Four bytes cannot hold the one parallel entry. This returns 0 with an invalid-argument error
  // whose message tells what the list needs.
  EXPECT_EQ(JX_Port_EnumLpt(one, sizeof one, &needed), 0);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_ARGUMENT);
  EXPECT_NE(std::string(rollwise_last_error_message()).find("needs"), std::string::npos);

  std::filesystem::permissions(tree_.Sys() / "class/tty", std::filesystem::perms::none);
  // Root passes permission checks, so the I/O expectations below run only when the directory
  // really cannot be read.
  const bool unreadable = ::access((tree_.Sys() / "class/tty").c_str(), R_OK) != 0;  // root reads anyway
  EXPECT_EQ(JX_Port_EnumCom(nullptr, 0, &needed), 0);
  if (unreadable) {
    EXPECT_EQ(needed, 0);
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_IO);
    EXPECT_NE(std::string(rollwise_last_error_message()).find("class/tty"), std::string::npos);
  }
  // Permissions are given back first so that remove_all can enter the directory.
  std::filesystem::permissions(tree_.Sys() / "class/tty", std::filesystem::perms::owner_all);
  std::filesystem::remove_all(tree_.Sys() / "class");
  // With the whole class directory gone, the list is empty and needs no bytes.
  EXPECT_EQ(JX_Port_EnumUsb(nullptr, 0, &needed), 0);
  EXPECT_EQ(needed, 0);
}

TEST_F(PortLists, SysfsAttributesThatAreNotWhatTheKernelWritesLeaveTheirPrinterOut) {
  // 5000 bytes is far more than the printer's name field can keep; the loop at the end checks the
  // cut at 255.
  const std::string overlong(5000, 'p');
  struct Case {
    const char *attribute, *value;
    bool listed;
  } cases[] = {
      {"idVendor", "", false},         {"idVendor", "04830", false}, {"idVendor", "zz83", false},
      {"idVendor", "0x48", false},     {"idVendor", "0483", true},   {"product", "", true},
      {"product", overlong.c_str(), true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.attribute) + "=" + std::string(c.value).substr(0, 16));
    DeviceTree::Write(tree_.UsbDevice("lp0") / c.attribute, c.value);
    std::vector<char> buffer(4096);
    int needed = 0;
    const int count = JX_Port_EnumUsb(buffer.data(), 4096, &needed);
    // A rejected idVendor drops two of the four USB entries. Product values, empty or overlong,
    // never drop any.
    EXPECT_EQ(count, c.listed ? 4 : 2);
    // The attribute is put back to a well-formed value so that each case changes only one thing.
    DeviceTree::Write(tree_.UsbDevice("lp0") / c.attribute, c.attribute == std::string("idVendor") ? "0483" : "RP80");
  }
  // A product string of every length around the record's limit opens by a
  // name that begins with it, cut at 255 bytes.
  for (size_t length : {254u, 255u, 256u, 300u}) {
    SCOPED_TRACE(length);
    const std::string product(length, 'q');
    DeviceTree::Write(tree_.UsbDevice("lp0") / "product", product);
    // The name is the product text followed by a backslash and more characters. This checks that a
    // long product still matches by its leading part.
    JX_HANDLE h = JX_Port_OpenUsb((product + "\\x").c_str(), 0);
    EXPECT_NE(h, nullptr) << rollwise_last_error_message();
    JX_Port_Close(h);
  }
}

TEST_F(PortLists, AParallelPrinterIsWrittenToAndNeverRead) {
  JX_HANDLE h = JX_Port_OpenLpt("lp0");
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  // The three bytes arrive whole at the device end of the pseudo-terminal.
  EXPECT_EQ(JX_Port_Write(h, "abc", 3, 1000), 3);
  EXPECT_EQ(tree_.Pty("lp0")->Receive(3), "abc");
  // Bytes the device sends back are never delivered. The read waits its 50 ms and returns 0, and
  // nothing is reported as available.
  tree_.Pty("lp0")->Send("zz", 2);
  unsigned char got[2];
  EXPECT_EQ(JX_Port_Read(h, got, 2, 50), 0);
  EXPECT_EQ(JX_Port_Available(h), 0);
  JX_Port_Close(h);

  // A node that does not exist fails to open, and the message names it.
  EXPECT_EQ(JX_Port_OpenLpt("lp7"), nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_OPEN_FAILED);
  EXPECT_NE(std::string(rollwise_last_error_message()).find("lp7"), std::string::npos);
  EXPECT_EQ(JX_Port_OpenLpt(nullptr), nullptr);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_ARGUMENT);
}

// These globals are shared with the callbacks, which capture nothing. The mutex guards the list
// because events are awaited and may arrive off the test thread.
std::mutex g_mu;
std::vector<std::string> g_failed;
std::atomic<int> g_opened{0};

TEST(Bluetooth, EveryOpenFailsWithOneOpenFailedEvent) {
  // The unary plus turns the captureless lambda into the plain function pointer that the
  // registration call takes. A non-null handle adds the "handle " prefix, so it would break the
  // comparison with the address list.
  auto onFailed = +[](JX_HANDLE h, const char *name, void *) {
    std::lock_guard l(g_mu);
    g_failed.push_back(std::string(h ? "handle " : "") + (name ? name : "(null)"));
  };
  auto onOpened = +[](JX_HANDLE, const char *, void *) { ++g_opened; };
  JX_Port_AddOnPortOpenFailedEvent(onFailed, nullptr);
  JX_Port_AddOnPortOpenedEvent(onOpened, nullptr);
  using Open = JX_HANDLE (*)(const char *, int);
  const Open opens[] = {JX_Port_OpenBtSpp, JX_Port_OpenBtBle, JX_Port_OpenBtBleProtoV2, JX_Port_OpenBtBleProtoV3,
                        JX_Port_OpenBtBleProtoVA};
  std::vector<std::string> addresses;
  for (const Open open : opens) {
    // Each open gets its own address, ending in its index. The addresses are therefore already in
    // sorted order, and the failure list, sorted in any arrival order, can be compared with them
    // directly.
    addresses.push_back("00:11:22:33:44:5" + std::to_string(addresses.size()));
    EXPECT_EQ(open(addresses.back().c_str(), 1), nullptr);
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_NOT_SUPPORTED);
    EXPECT_NE(std::string(rollwise_last_error_message()).find(addresses.back()), std::string::npos);
  }
  // This waits until there is one failure event per open, since events can arrive after the open
  // call returns.
  rwtest::WaitForEvents([&] {
    std::lock_guard l(g_mu);
    return g_failed.size() >= addresses.size();
  });
  {
    std::lock_guard l(g_mu);
    std::sort(g_failed.begin(), g_failed.end());
    EXPECT_EQ(g_failed, addresses);
  }
  // A failed open must never also raise an opened event.
  EXPECT_EQ(g_opened.load(), 0);
  JX_Port_RemoveOnPortOpenFailedEvent(onFailed);
  JX_Port_RemoveOnPortOpenedEvent(onOpened);
  // The handlers are removed first, so this null-address open adds nothing to the failure list.
  EXPECT_EQ(JX_Port_OpenBtBle(nullptr, 0), nullptr);
  EXPECT_NE(rollwise_last_error(), ROLLWISE_E_OK);

  for (auto fn : {JX_Port_EnumBtDevice, JX_Port_EnumBleDevice, JX_Port_EnumWiFiP2PDevice, JX_Port_WiFiP2P_Connect,
                  JX_Port_WiFiP2P_IsConnected, JX_Port_WiFiP2P_Disconnect}) {
    // Each of these returns 0 and reports that it is not supported on this platform.
    EXPECT_EQ(fn(), 0);
    EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_NOT_SUPPORTED);
  }
  // A memory-buffer port is of a different kind, so the protocol-V2 list calls reject it with a
  // wrong-kind error.
  JX_HANDLE memory = JX_Port_OpenMemoryBuffer(16);
  EXPECT_EQ(JX_Port_ClearBtBleProtoV2PacketSendTimesList(memory), 0);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_WRONG_PORT_KIND);
  EXPECT_EQ(JX_Port_GetBtBleProtoV2PacketSendTimesListLength(memory), 0);
  EXPECT_EQ(JX_Port_GetBtBleProtoV2PacketSendTimesListValue(memory, 0, 0), 0);
  JX_Port_Close(memory);
  // Once closed, the same handle is reported as invalid rather than of the wrong kind.
  EXPECT_EQ(JX_Port_GetBtBleProtoV2PacketSendTimesListLength(memory), 0);
  EXPECT_EQ(rollwise_last_error(), ROLLWISE_E_INVALID_HANDLE);
}

}  // namespace
