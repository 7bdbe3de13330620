// The application's parts that need no printer: device URIs, status
// words, text cleaning, raster lines and the command line.
#include <gtest/gtest.h>
#include <rollwise.h>

#include "printer_app/app_options.h"
#include "printer_app/device_uri.h"
#include "printer_app/raster_rows.h"
#include "printer_app/status_map.h"
#include "printer_app/text_clean.h"

namespace printer_app {
namespace {

// Each form parses with no reason pointer. A socket URI without a port gets 9100, and a trailing
// slash after the port is accepted.
TEST(DeviceUri, ParsesEveryFormTheListsMake) {
  auto net = ParseDeviceUri("socket://192.168.1.20", nullptr);
  ASSERT_TRUE(net);
  EXPECT_EQ(net->kind, DeviceKind::Network);
  EXPECT_EQ(net->host, "192.168.1.20");
  EXPECT_EQ(net->port, 9100);
  EXPECT_EQ(ParseDeviceUri("socket://printer.local:9101/", nullptr)->port, 9101);

  auto usb = ParseDeviceUri("usb://0483/5720?interface=1", nullptr);
  ASSERT_TRUE(usb);
  EXPECT_EQ(usb->name, "VID:0x0483,PID:0x5720,MI:01");
  EXPECT_EQ(ParseDeviceUri("usb:///dev/usb/lp0", nullptr)->name, "/dev/usb/lp0");

  // The serial query fields fill the serial settings, with flow=rtscts mapping to
  // ROLLWISE_FLOW_CTS.
  auto serial = ParseDeviceUri("serial:///dev/ttyUSB0?baud=9600&bits=7&parity=even&stop=2&flow=rtscts", nullptr);
  ASSERT_TRUE(serial);
  EXPECT_EQ(serial->name, "/dev/ttyUSB0");
  EXPECT_EQ(serial->serial.baud, 9600);
  EXPECT_EQ(serial->serial.data_bits, 7);
  EXPECT_EQ(serial->serial.parity, ROLLWISE_PARITY_EVEN);
  EXPECT_EQ(serial->serial.stop_bits, ROLLWISE_STOP_BITS_TWO);
  EXPECT_EQ(serial->serial.flow, ROLLWISE_FLOW_CTS);

  // What the device lists hand out parses back to the same printer.
  EXPECT_EQ(*UsbUri("VID:0x0483,PID:0x5720,MI:01"), "usb://0483/5720?interface=1");
  // The URIs the device lists build must parse back to the same device name.
  EXPECT_EQ(ParseDeviceUri(*UsbUri("VID:0x0483,PID:0x5720,MI:01"), nullptr)->name, "VID:0x0483,PID:0x5720,MI:01");
  EXPECT_EQ(ParseDeviceUri(SerialUri("/dev/ttyS0"), nullptr)->name, "/dev/ttyS0");
}

TEST(DeviceUri, RefusesWhatDoesNotNameAPrinterAndSaysWhy) {
  struct Case {
    const char *uri, *says;
  } cases[] = {
      {"", "is not a socket://"},
      {"file:///tmp/x", "is not a socket://"},
      {"socket://", "needs a host"},
      {"socket://host:0", "port '0'"},
      {"socket://host:70000", "port '70000'"},
      {"socket://ho st", "space or control"},
      {"socket://host;rm:9100", "not a host name"},
      {"socket://host/path", "no path"},
      {"usb://483/5720", "four hexadecimal"},
      {"usb://0483/5720?interface=300", "interface=N"},
      {"usb:///dev/../etc/passwd", "not a device path"},
      {"serial://ttyUSB0", "absolute device path"},
      {"serial:///dev/ttyUSB0?baud=fast", "baud=50..4000000"},
      {"serial:///dev/ttyUSB0?parity=odd&parity=even", "given twice"},
      {"serial:///dev/ttyUSB0?speed", "NAME=VALUE"},
  };
  // Each bad URI must fail, and its reason must contain the given words. The cases cover the
  // scheme, a missing host, ports out of range, bad characters, paths, USB IDs, device paths and
  // the serial query syntax.
  for (const Case &c : cases) {
    std::string why;
    EXPECT_FALSE(ParseDeviceUri(c.uri, &why)) << c.uri;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.uri << ": " << why;
  }
  // A 2000-character host is refused as well, with no reason asked for.
  EXPECT_FALSE(ParseDeviceUri("socket://" + std::string(2000, 'a'), nullptr));
}

TEST(StatusMap, PrinterStatusBecomesIppReasonsAndPaperLevel) {
  struct Case {
    uint64_t error, info;
    bool alive;
    pappl_preason_t reasons;
    int level;
    bool stops;
  } cases[] = {
      {0, 0, true, PAPPL_PREASON_NONE, 100, false},
      {0, ROLLWISE_INFO_PAPER_NEAR_END, true, PAPPL_PREASON_MEDIA_LOW, 10, false},
      {ROLLWISE_ERROR_PAPER_OUT, ROLLWISE_INFO_OFFLINE, true, PAPPL_PREASON_MEDIA_EMPTY | PAPPL_PREASON_MEDIA_NEEDED,
       0, true},
      {ROLLWISE_ERROR_COVER_OPEN, ROLLWISE_INFO_OFFLINE, true, PAPPL_PREASON_COVER_OPEN, 100, true},
      {ROLLWISE_ERROR_CUTTER, ROLLWISE_INFO_OFFLINE, true, PAPPL_PREASON_OTHER, 100, true},
      {ROLLWISE_ERROR_PAPER_JAM, ROLLWISE_INFO_OFFLINE, true, PAPPL_PREASON_MEDIA_JAM, 100, true},
      {0, ROLLWISE_INFO_OFFLINE, true, PAPPL_PREASON_OFFLINE, 100, true},
      {0, 0, false, PAPPL_PREASON_OFFLINE, -1, true},
  };
  // Each row gives the SDK's error and info bits and whether the printer answered. Paper near end
  // reads as level 10 and paper out as 0. An unanswering printer is offline with level -1. Every
  // error, and offline alone, stops printing.
  for (const Case &c : cases) {
    PrinterCondition condition = ConditionFromStatus(c.error, c.info, c.alive);
    EXPECT_EQ(condition.reasons, c.reasons) << c.error << "/" << c.info;
    EXPECT_EQ(condition.paper_level, c.level) << c.error << "/" << c.info;
    EXPECT_EQ(condition.stops_printing, c.stops) << c.error << "/" << c.info;
  }
  // For these bits the text names both errors joined by ", "; the offline info bit adds nothing to
  // it.
  EXPECT_EQ(DescribeStatus(ROLLWISE_ERROR_PAPER_OUT | ROLLWISE_ERROR_CUTTER, ROLLWISE_INFO_OFFLINE),
            "paper out, cutter error");
}

TEST(TextClean, KeepsTextAndDropsEveryPrinterCommand) {
  struct Case {
    std::string in;
    std::vector<std::string> pages;
  } cases[] = {
      {"Hello\nworld", {"Hello\nworld\n"}},
      {"a\r\nb\rc", {"a\nb\nc\n"}},
      {"a\tb", {"a       b\n"}},
      {"one\fTwo\f", {"one\n", "Two\n"}},
      // ESC @ and GS V (a cut) arrive as text, not as commands.
      {"pay\x1b@\x1dV\x01 now", {"pay@V now\n"}},
      {"caf\xc3\xa9 \xe6\x94\xb6\xe6\x8d\xae", {"caf\xc3\xa9 \xe6\x94\xb6\xe6\x8d\xae\n"}},
      // Invalid and overlong UTF-8, and C1 controls written as UTF-8.
      {"x\xff\xc0\xafy\xc2\x9bz", {"x???y" "z\n"}},
      {"\xef\xbb\xbfstart", {"start\n"}},
  };
  // Each input gives pages of text, each ending in a newline. CR and CRLF become LF, and a tab
  // pads to column 8. A form feed starts a new page, with no empty page after a trailing one.
  // Control bytes are dropped, including C1 controls written as UTF-8. Each invalid or overlong
  // byte becomes '?', and a leading byte order mark is removed.
  for (const Case &c : cases) EXPECT_EQ(CleanTextPages(c.in), c.pages) << c.in;
}

// Output rows are 8-bit grey with 0 black, as wide as the head. A wider page is cropped to its
// middle: for 16 dots on 8, columns 4-11 are kept, and 0x0F marks columns 4-7 as the low nibble of
// the first byte. A narrower page is padded with white, 2 on each side for 4 on 8. 24-bit colour
// is reduced to grey, and 16 bits per pixel is refused.
TEST(RasterRows, CentresTheHeadOnThePageInEveryPixelLayout) {
  RasterRows rows;
  std::string why;
  // 16 device-black dots, the head 8 wide: it sees columns 4 to 11.
  ASSERT_TRUE(rows.Start({16, 1, true}, 8, &why));
  const unsigned char bits[] = {0x0F, 0x00};  // columns 4-7 black
  const uint8_t *row = rows.Convert(bits);
  EXPECT_EQ(std::vector<uint8_t>(row, row + 8), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 255}));
  // 4 grey pixels on an 8-dot head: white margins of 2 on each side.
  ASSERT_TRUE(rows.Start({4, 8, false}, 8, &why));
  const unsigned char grey[] = {0, 64, 128, 255};
  row = rows.Convert(grey);
  EXPECT_EQ(std::vector<uint8_t>(row, row + 8), (std::vector<uint8_t>{255, 255, 0, 64, 128, 255, 255, 255}));
  ASSERT_TRUE(rows.Start({2, 24, false}, 2, &why));
  const unsigned char rgb[] = {255, 255, 255, 0, 0, 0};
  row = rows.Convert(rgb);
  EXPECT_EQ(std::vector<uint8_t>(row, row + 2), (std::vector<uint8_t>{255, 0}));
  EXPECT_FALSE(rows.Start({8, 16, false}, 8, &why));
  EXPECT_NE(why.find("16 bits"), std::string::npos);
}

TEST(AppOptions, ReadsPrintersAndRefusesBadArguments) {
  std::vector<std::string> args = {"app", "--port", "0", "--state-dir", "/tmp/s", "--add",
                                   "front,rollwise_58mm,socket://127.0.0.1:9100"};
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  std::string why;
  // argv holds exactly the given strings, with no null entry after them; the count passed
  // alongside bounds the parse.
  auto options = ParseAppOptions(static_cast<int>(argv.size()), argv.data(), &why);
  ASSERT_TRUE(options) << why;
  EXPECT_EQ(options->port, 0);
  ASSERT_EQ(options->printers.size(), 1u);
  EXPECT_EQ(options->printers[0].driver, "rollwise_58mm");

  // Each bad command line must fail with a reason: a port out of range, an unknown driver, a name
  // with a space, a scheme that is not a device, a relative state folder, or a stray argument.
  for (std::vector<std::string> bad : {std::vector<std::string>{"app", "--port", "99999"},
                                       {"app", "--add", "front,rollwise_99mm,socket://h"},
                                       {"app", "--add", "bad name,rollwise_80mm,socket://h"},
                                       {"app", "--add", "front,rollwise_80mm,ftp://h"},
                                       {"app", "--state-dir", "relative"},
                                       {"app", "stray"}}) {
    std::vector<char *> v;
    for (auto &a : bad) v.push_back(a.data());
    EXPECT_FALSE(ParseAppOptions(static_cast<int>(v.size()), v.data(), &why)) << bad[1];
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
}  // namespace printer_app
