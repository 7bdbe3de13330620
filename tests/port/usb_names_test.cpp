// The USB name forms and the port log's refusal of planted links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "port/port_log.h"
#include "port/usb_printer.h"
#include "tests/support/temp_folder.h"

namespace {

// A name parses only as VID:0x, four hex digits, then ,PID:0x and four hex digits, 21 characters
// in all. Tags must be upper case; hex digits may be either case. An optional ,MI: with two
// decimal digits sets the interface, which is -1 without it.
TEST(UsbNames, OnlyTheExactIdentifierFormsParse) {
  struct Case {
    const char *name;
    int vendor, product, interface;  // vendor -1: not an identifier name
  } cases[] = {
      {"VID:0x0483,PID:0x5720", 0x0483, 0x5720, -1},
      {"VID:0x1fc9,PID:0xABCD", 0x1FC9, 0xABCD, -1},
      {"VID:0x0483,PID:0x5720,MI:01", 0x0483, 0x5720, 1},
      {"VID:0x0483,PID:0x5720,MI:99", 0x0483, 0x5720, 99},
      {"VID:483,PID:5720", -1, 0, 0},             // without the 0x prefixes
      {"VID:0x0483,PID:0x572", -1, 0, 0},         // 20 characters
      {"VID:0x0483,PID:0x57200", -1, 0, 0},       // 22 characters
      {"VID:0x04G3,PID:0x5720", -1, 0, 0},        // not hexadecimal
      {"vid:0x0483,pid:0x5720", -1, 0, 0},        // lower-case tags
      {"VID:0x0483,PID:0x5720,MI:1x", -1, 0, 0},  // not decimal
      {"VID:0x0483,PID:0x5720;MI:01", -1, 0, 0},
      {"VID:0x-483,PID:0x5720", -1, 0, 0},
      {"", -1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto ids = rw::ParseUsbIdentifiers(c.name);
    // ASSERT stops at the first case that disagrees, so the fields are never read from an empty
    // result.
    ASSERT_EQ(ids.has_value(), c.vendor >= 0);
    if (!ids) continue;
    EXPECT_EQ(ids->vendorId, c.vendor);
    EXPECT_EQ(ids->productId, c.product);
    EXPECT_EQ(ids->interfaceNumber, c.interface);
  }
}

TEST(UsbNames, AProductNamePicksByKeyFirstThenByPrefix) {
  std::vector<rw::UsbPrinterInterface> printers(3);
  printers[0].product = "RP80";
  printers[0].serialNumber = "A";
  printers[0].devicePath = "a";
  printers[1].product = "RP80";
  printers[1].serialNumber = "B";
  printers[1].interfaceNumber = 1;
  printers[1].devicePath = "b";
  printers[2].product = "";  // a device without strings is never picked
  printers[2].devicePath = "c";
  struct Case {
    const char *name, *picked;
  } cases[] = {{"RP80\\A", "a"}, {"RP80\\B,MI:01", "b"}, {"RP80\\B", "b"}, {"RP80 upstairs", "b"}, {"RP8", nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto *p = rw::PickByProduct(printers, c.name);
    EXPECT_EQ(p ? p->devicePath : std::string("(none)"), std::string(c.picked ? c.picked : "(none)"));
  }
}

TEST(PortLog, FilesAreTheUsersAloneAndPlantedLinksAreRefused) {
  const std::filesystem::path dir = std::filesystem::path(rwtest::ProcessTempDir()) /
                                    ("rollwise-log-links-" + std::to_string(::getpid()));
  // The folder is named by process id and cleared first, so leftovers of an earlier run cannot
  // change the result.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto victim = dir / "victim.txt";
  std::ofstream(victim) << "keep\n";
  // planted.txt links to victim.txt. The append must refuse the link rather than follow it, so
  // victim still reads keep.
  std::filesystem::create_symlink(victim, dir / "planted.txt");
  rw::AppendLogLine(dir.string(), "planted.txt", "Opening... x\r\n");
  std::ifstream in(victim);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "keep\n");

  rw::AppendLogLine(dir.string(), "fresh.txt", "Opening... x\r\n");
  struct stat st{};
  ASSERT_EQ(::stat((dir / "fresh.txt").c_str(), &st), 0);
  // A log file the call creates gets mode 0600: read and write for its owner only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::filesystem::remove_all(dir);
}

}  // namespace
