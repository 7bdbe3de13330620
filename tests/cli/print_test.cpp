// rollwise print and rollwise label, end to end: the program, the SDK and
// the virtual printer as separate processes, over loopback TCP, a
// pseudo-terminal and the USB fixture.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/device_tree_fixture.h"
#include "support/loopback_socket.h"
#include "support/vprinter_process.h"
#include "tests/cli/cli_runner.h"

namespace fs = std::filesystem;
using rwtest::RunCli;

namespace {

// Mixes CJK text, a rule, a double-width total, a Code 128 and a QR code, so one print exercises
// text, layout and both symbol kinds.
const char kReceipt[] =
    "{width: * 8}\n"
    "\"ROLLWISE CAFE\"\n"
    "Coffee | 3.50\n"
    "Croissant 牛角包 | 2.40\n"
    "-\n"
    "^TOTAL | ^5.90\n"
    "{code: R-0042; option: code128, 2, 60, hri}\n"
    "{code: https://example.com/r/0042; option: qrcode, 4, m}\n";

// Gives each test its own temporary folder, named from the pid and test name and removed again in
// TearDown.
class CliPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("cli-print-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string &name, const std::string &content) {
    const std::string path = (dir_ / name).string();
    rwtest::WriteFile(path, content);
    return path;
  }
  // The jobs the virtual printer drew, once it has drawn `count` of them.
  static std::vector<nlohmann::json> Jobs(rwtest::VPrinterProcess &printer, size_t count) {
    std::vector<nlohmann::json> jobs;
    for (int round = 0; round < 50 && jobs.size() < count; ++round)
      for (const std::string &line : printer.MoreLines(100)) {
        const auto job = nlohmann::json::parse(line, nullptr, false);
        if (job.is_object() && job.contains("kind")) jobs.push_back(job);
      }
    return jobs;
  }
  // Each symbol becomes "type data", in the order the job drew them.
  static std::vector<std::string> Symbols(const nlohmann::json &job) {
    std::vector<std::string> out;
    for (const auto &s : job["symbols"])
      out.push_back(s["type"].get<std::string>() + " " + s["data"].get<std::string>());
    return out;
  }

  fs::path dir_;
};

TEST_F(CliPrint, ReceiptDocumentPrintsItsTextAndSymbolsOverTcp) {
  rwtest::VPrinterProcess printer({"--out", (dir_ / "out").string()});
  ASSERT_TRUE(printer.Ready());
  const auto r = RunCli({"-p", "tcp://127.0.0.1:" + std::to_string(printer.TcpPort()), "print",
                         File("r.receipt", kReceipt), "--cut", "--wait", "--json"});
  ASSERT_EQ(r.exit, 0) << r.err;
  const auto result = nlohmann::json::parse(r.out);
  // With --wait the command confirms the job with the printer, and --json reports that as
  // "confirmed".
  EXPECT_TRUE(result["confirmed"].get<bool>());
  const auto jobs = Jobs(printer, 1);
  ASSERT_EQ(jobs.size(), 1u);
  // --cut shows up in the drawn job as a partial cut, and both symbols must decode to their data.
  EXPECT_EQ(jobs[0]["end"], "partial cut");
  EXPECT_EQ(Symbols(jobs[0]), (std::vector<std::string>{"Code 128 R-0042", "QR https://example.com/r/0042"}));
  EXPECT_GE(jobs[0]["drawn"]["characters"].get<int>(), 40);
  EXPECT_TRUE(jobs[0]["skipped"].empty()) << jobs[0].dump();
}

TEST_F(CliPrint, PreviewStartsItsOwnPrinterAndNamesThePicture) {
  // No document argument, so the receipt is read from standard input. Output pictures are numbered
  // from 0001.
  const auto r = RunCli({"-p", "preview:" + (dir_ / "preview").string(), "print", "--cut"}, kReceipt);
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "preview: " + (dir_ / "preview" / "receipt-0001.png").string() + "\n");
  EXPECT_TRUE(fs::exists(dir_ / "preview" / "receipt-0001.png"));
}

TEST_F(CliPrint, FileAndHexAddressesHoldTheBytes) {
  const std::string raw = File("raw.bin", std::string("\x1b@Hi\n", 5));
  const std::string target = (dir_ / "job.bin").string();
  // Two identical jobs still leave a single copy, so each job replaces the file rather than
  // appending to it.
  for (int round = 0; round < 2; ++round) {  // a second job replaces the first
    const auto r = RunCli({"-p", "file:" + target, "print", "--raw", raw});
    ASSERT_EQ(r.exit, 0) << r.err;
  }
  EXPECT_EQ(rwtest::ReadFile(target), std::string("\x1b@Hi\n", 5));
  const auto hex = RunCli({"-p", "hex:", "print", "--raw", raw});
  ASSERT_EQ(hex.exit, 0) << hex.err;
  // hex: prints each byte as two upper-case digits and a space, so 5 bytes fill the first 15
  // characters.
  EXPECT_EQ(hex.out.substr(0, 15), "1B 40 48 69 0A ");
}

TEST_F(CliPrint, TextInEachEncodingAndAPictureReachThePrinter) {
  rwtest::VPrinterProcess printer({"--out", (dir_ / "out").string()});
  const std::string address = "tcp://127.0.0.1:" + std::to_string(printer.TcpPort());
  const std::string text = File("t.txt", "Hello 你好 こんにちは 안녕\n");
  // The GBK job gets a Chinese-only text, since the mixed text also has Japanese kana and Korean.
  const std::string chinese = File("zh.txt", "Hello 你好 世界 零件\n");
  for (const char *encoding : {"utf8", "gbk"}) {
    const auto r = RunCli({"-p", address, "print", "--text", "--encoding", encoding,
                           encoding[0] == 'u' ? text : chinese, "--cut", "--wait"});
    EXPECT_EQ(r.exit, 0) << encoding << ": " << r.err;
  }
  // Korean has no place in Shift-JIS: the text is refused, nothing is sent.
  const auto refused = RunCli({"-p", address, "print", "--text", "--encoding", "sjis", text});
  EXPECT_EQ(refused.exit, 3) << refused.err;
  const std::string picture = std::string(ROLLWISE_SOURCE_DIR) + "/docs/label.png";
  for (const char *compress : {"none", "rle", "jbig"}) {
    const auto r = RunCli({"-p", address, "print", "--image", picture, "--image-width", "200", "--dither", "ordered",
                           "--compress", compress, "--cut", "--wait"});
    EXPECT_EQ(r.exit, 0) << compress << ": " << r.err;
  }
  const auto jobs = Jobs(printer, 5);
  ASSERT_EQ(jobs.size(), 5u);
  // "Hello" (5) + 3 spaces + 6 Chinese characters = 14, each character counted once whatever its
  // width.
  EXPECT_EQ(jobs[1]["drawn"]["characters"], 14);  // GBK: "Hello 你好 世界 零件"
  // Jobs 2 to 4 are the pictures sent with none, rle and jbig compression.
  for (size_t i = 2; i < 5; ++i) {
    EXPECT_GE(jobs[i]["drawn"]["images"].get<int>(), 1) << jobs[i].dump();
    EXPECT_TRUE(jobs[i]["skipped"].empty()) << jobs[i].dump();
  }
}

TEST_F(CliPrint, SerialAndUsbPrintersConfirmTheJob) {
  rwtest::VPrinterProcess printer({"--print-pty", "--print-pty"});
  std::vector<std::string> ptys;
  for (const std::string &line : printer.Lines())
    if (line.rfind("print-pty ", 0) == 0) ptys.push_back(line.substr(10));
  ASSERT_EQ(ptys.size(), 2u);
  const auto serial = RunCli({"-p", "serial://" + ptys[0] + "?baud=115200", "print", "--wait"}, "Serial line\n");
  EXPECT_EQ(serial.exit, 0) << serial.err;

  rwtest::DeviceTree tree;
  tree.Plug("usb/lp0", ptys[1]);
  const auto usb = RunCli({"-p", "usb://VID:0x0483,PID:0x5720", "print", "--wait"}, "USB\n");
  EXPECT_EQ(usb.exit, 0) << usb.err;
}

// A label with a box, bold mixed-script text, a line, a barcode and a QR code. Only the kind and
// the symbols are checked.
TEST_F(CliPrint, LabelDocumentDrawsItsItems) {
  rwtest::VPrinterProcess printer({"--out", (dir_ / "out").string()});
  const std::string label = File("l.json", R"({"width": 400, "height": 240, "gap": 24, "items": [
    {"type": "box", "x": 4, "y": 4, "width": 392, "height": 232, "thickness": 3},
    {"type": "text", "x": 16, "y": 14, "text": "PARTS 零件", "size": 32, "bold": true},
    {"type": "line", "x1": 4, "y1": 84, "x2": 396, "y2": 84, "thickness": 2},
    {"type": "barcode", "x": 16, "y": 100, "data": "RW-104277", "height": 70},
    {"type": "qr", "x": 268, "y": 96, "data": "RW-104277 qty=25", "module": 4}]})");
  const auto r = RunCli({"-p", "tcp://127.0.0.1:" + std::to_string(printer.TcpPort()), "label", label, "--wait"});
  ASSERT_EQ(r.exit, 0) << r.err;
  const auto jobs = Jobs(printer, 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0]["kind"], "label");
  EXPECT_EQ(Symbols(jobs[0]), (std::vector<std::string>{"Code 128 RW-104277", "QR RW-104277 qty=25"}));
}

// The placeholders {file}, {label}, {printer} and {closed} are swapped for real paths or addresses
// before the run.
struct FailureCase {
  const char *what;
  std::vector<std::string> args;  // "{file}" stands for a document with an error on line 3
  int exit;
  const char *says;
};

class CliPrintFailure : public CliPrint, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CliPrintFailure, SaysWhyAndSendsNothing) {
  rwtest::VPrinterProcess printer;
  // A loopback port with nothing listening, so connecting to it is refused.
  const int closed = rwtest::UnusedLoopbackPort(SOCK_STREAM);
  std::vector<std::string> args;
  for (std::string a : GetParam().args) {
    if (a == "{file}") a = File("bad.receipt", "Coffee | 3.50\nTea | 2.00\n{code: 12ab; option: ean}\n");
    if (a == "{label}")
      a = File("bad.json", R"({"width": 400, "height": 240, "items": [{"type": "circle", "x": 1, "y": 1}]})");
    if (a == "{printer}") a = "tcp://127.0.0.1:" + std::to_string(printer.TcpPort());
    if (a == "{closed}") a = "tcp://127.0.0.1:" + std::to_string(closed);
    args.push_back(a);
  }
  const auto r = RunCli(args);
  EXPECT_EQ(r.exit, GetParam().exit) << GetParam().what << "\n" << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << GetParam().what << "\n" << r.err;
  // The printer's status must still show nothing received, proving each failure was caught before
  // any byte was sent.
  EXPECT_NE(printer.Control("status").find("received=0 "), std::string::npos) << GetParam().what;
}

// Document and file problems exit 3, address and option mistakes exit 2, and a printer that
// refuses the connection exits 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliPrintFailure,
    ::testing::Values(
        FailureCase{"markup error", {"-p", "{printer}", "print", "{file}"}, 3, "bad.receipt:3: EAN"},
        FailureCase{"label error", {"-p", "{printer}", "label", "{label}"}, 3, "item 1: \"type\""},
        FailureCase{"missing file",
                    {"-p", "{printer}", "print", "/nonexistent/receipt"},
                    3,
                    "cannot read /nonexistent/receipt"},
        FailureCase{"bad address", {"-p", "tcp//127.0.0.1", "print", "-"}, 2, "is not a printer address"},
        FailureCase{"bad port", {"-p", "tcp://127.0.0.1:99999", "print", "-"}, 2, "from 1 to 65535"},
        FailureCase{"unreachable printer", {"-p", "{closed}", "print", "--raw", "/dev/null"}, 4, "refused"},
        FailureCase{"no printer at all", {"print", "/dev/null"}, 2, "needs a printer"},
        FailureCase{"wait on a file", {"-p", "file:/dev/null", "print", "--wait", "/dev/null"}, 2, "cannot confirm"},
        FailureCase{"unknown option", {"-p", "{printer}", "print", "--colour"}, 2, "--colour"}));

// Every command must accept --help, exit 0 and print a usage text on standard output.
TEST(CliHelp, EveryCommandExplainsItself) {
  for (const char *command :
       {"print", "status", "discover", "configure", "update", "read-flash", "label", "barcode", "qr"}) {
    const auto r = RunCli({command, "--help"});
    EXPECT_EQ(r.exit, 0) << command;
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << command << ": " << r.out;
  }
}

}  // namespace
