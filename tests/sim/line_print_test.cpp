// The virtual printer on its pseudo-terminal lines: a receipt printed over
// a USB printer's node and over a serial line comes out as the same picture
// as over TCP, the USB packets' zero padding included, and maintenance
// packets find their way through the print data.
#include <rollwise.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "render_test_support.h"
#include "support/device_tree_fixture.h"
#include "tests/support/vprinter_process.h"

namespace {

using namespace rendertest;

// Reads the whole file in binary. A file that fails to open yields an empty string, which then
// fails the comparison with the reference.
std::string FileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts one virtual printer with two pseudo-terminal print lines and a TCP port, and plugs the
// first line into a fake device tree as a USB printer node.
class LinePrint : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = FreshDir();
    guard_ = FreshDirGuard(dir_);
    // Passing --print-pty twice asks for two lines. The printer reports each one on a line that
    // begins "print-pty ".
    printer_ = std::make_unique<rwtest::VPrinterProcess>(
        std::vector<std::string>{"--out", dir_, "--print-pty", "--print-pty", "--tcp", "127.0.0.1:0"}, true);
    ASSERT_TRUE(printer_->Ready());
    // substr(10) drops the 10-character "print-pty " prefix and keeps the terminal's path.
    for (const auto &line : printer_->Lines())
      if (line.rfind("print-pty ", 0) == 0) lines_.push_back(line.substr(10));
    ASSERT_EQ(lines_.size(), 2u);
    // The first terminal appears as usb/lp0 for the USB opens in the tests. The second is opened
    // directly as a serial port.
    tree_.Plug("usb/lp0", lines_[0]);
  }

  // Prints one receipt and returns the bytes of the picture it became.
  std::string PrintReceipt(JX_HANDLE h) {
    EXPECT_EQ(JX_Pos_ResetPrinter(h), 1);
    EXPECT_EQ(JX_Pos_SetAlignment(h, 1), 1);
    EXPECT_EQ(JX_Pos_SetTextBold(h, 1), 1);
    EXPECT_EQ(JX_Pos_PrintText(h, "ROLLWISE CAFE\n"), 1);
    EXPECT_EQ(JX_Pos_SetTextBold(h, 0), 1);
    EXPECT_EQ(JX_Pos_SetAlignment(h, 0), 1);
    EXPECT_EQ(JX_Pos_PrintText(h, "Espresso            2.40\nCroissant           1.90\n"), 1);
    EXPECT_EQ(JX_Pos_PrintQRCode(h, 0, 1, "https://example.com/r/42"), 1);
    EXPECT_EQ(JX_Pos_FeedDot(h, 24), 1);
    EXPECT_EQ(JX_Pos_FullCutPaper(h), 1);
    // Waits up to 5000 for the printer to finish, so that its job line is ready to be read.
    EXPECT_EQ(JX_Pos_QueryPrintResult(h, 5000), 1);
    std::vector<std::string> jobs;
    // Polls up to 50 rounds of MoreLines(20) and stops at the first round that yields a job line.
    for (int tries = 0; tries < 50 && jobs.empty(); ++tries)
      for (auto &line : printer_->MoreLines(20))
        if (line.rfind("{\"job\"", 0) == 0) jobs.push_back(line);
    EXPECT_EQ(jobs.size(), 1u);
    // Returns an empty string when no job came, so the equality with the reference fails instead
    // of reading a missing file name.
    return jobs.empty() ? "" : FileBytes(Field(jobs[0], "file"));
  }

  rwtest::DeviceTree tree_;
  std::string dir_;
  std::shared_ptr<const std::string> guard_;
  std::unique_ptr<rwtest::VPrinterProcess> printer_;
  std::vector<std::string> lines_;
};

TEST_F(LinePrint, AReceiptOverUsbAndSerialLooksAsOverTcp) {
  JX_HANDLE tcp = JX_Port_OpenTcp(nullptr, "127.0.0.1", printer_->TcpPort(), 3000, 0);
  ASSERT_NE(tcp, nullptr) << rollwise_last_error_message();
  const std::string reference = PrintReceipt(tcp);
  JX_Port_Close(tcp);
  ASSERT_GT(reference.size(), 100u);

  // Opened by vendor and product id; this reaches the pseudo-terminal plugged as usb/lp0 in SetUp.
  JX_HANDLE usb = JX_Port_OpenUsb("VID:0x0483,PID:0x5720", 0);
  ASSERT_NE(usb, nullptr) << rollwise_last_error_message();
  EXPECT_TRUE(PrintReceipt(usb) == reference) << "the USB receipt differs";
  JX_Port_Close(usb);

  // The second pseudo-terminal at 115200 baud with 8 data bits.
  JX_HANDLE serial = JX_Port_OpenCom(lines_[1].c_str(), 115200, 8, 0, 0, 0, 0);
  ASSERT_NE(serial, nullptr) << rollwise_last_error_message();
  EXPECT_TRUE(PrintReceipt(serial) == reference) << "the serial receipt differs";
  JX_Port_Close(serial);
}

TEST_F(LinePrint, MaintenanceReachesThePrinterThroughItsUsbNode) {
  JX_HANDLE h = JX_Proto_OpenUsb("RP80\\SN0001");
  ASSERT_NE(h, nullptr) << rollwise_last_error_message();
  char serial[64] = {};
  // The capacity passed is one less than the buffer, so the zero-filled array keeps a terminator.
  // The return of 12 is the length of "RWVP00000001".
  EXPECT_EQ(JX_Proto_QuerySerialNumber(h, serial, sizeof serial - 1, 2000), 12);
  EXPECT_STREQ(serial, "RWVP00000001");
  JX_Port_Close(h);
}

}  // namespace
