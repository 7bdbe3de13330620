// rollwise status, update, read-flash, discover and configure, end to end
// against the virtual printer: over loopback TCP and UDP, a pseudo-terminal,
// and a private network namespace for the broadcasts.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "support/netns.h"
#include "support/vprinter_process.h"
#include "tests/cli/cli_runner.h"

namespace fs = std::filesystem;
using rwtest::RunCli;

namespace {

// The pid and the test name keep folders apart across parallel runs and tests. Removing first
// drops anything a previous run with the same pid left behind.
fs::path TestFolder() {
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("cli-device-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The fixed seed 7 gives the same bytes on every run. char(random()) keeps the low 8 bits of each
// 32-bit draw.
std::string RandomBytes(size_t n) {
  std::mt19937 random(7);
  std::string bytes(n, '\0');
  for (char &c : bytes) c = char(random());
  return bytes;
}

// `states` become repeated --state flags. `exit` is the status command's expected code, and
// `conditions` are the exact list it reports, in order.
struct StatusCase {
  std::vector<std::string> states;
  int exit;
  std::vector<std::string> conditions;
};

class CliStatus : public ::testing::TestWithParam<StatusCase> {};

// "ready" must be true exactly when the command exits 0, and both the pushed and real-time
// sections must be present.
TEST_P(CliStatus, NamesTheConditionsAndSaysWhetherItCanPrint) {
  std::vector<std::string> args;
  for (const std::string &s : GetParam().states) args.insert(args.end(), {"--state", s});
  rwtest::VPrinterProcess printer(args);
  const auto r = RunCli({"-p", "tcp://127.0.0.1:" + std::to_string(printer.TcpPort()), "status", "--json"});
  EXPECT_EQ(r.exit, GetParam().exit) << r.err;
  // Parsing without exceptions turns malformed output into a non-object, so the ASSERT below
  // prints the output instead of throwing.
  const auto result = nlohmann::json::parse(r.out, nullptr, false);
  ASSERT_TRUE(result.is_object()) << r.out;
  EXPECT_EQ(result["ready"].get<bool>(), GetParam().exit == 0);
  EXPECT_EQ(result["conditions"].get<std::vector<std::string>>(), GetParam().conditions);
  EXPECT_TRUE(result.contains("pushed") && result.contains("realtime")) << r.out;
}

// Paper near end is reported but still ready (exit 0). Every condition that stops printing also
// lists "off-line" and gives exit 5; a cutter error adds "error" as well.
INSTANTIATE_TEST_SUITE_P(States, CliStatus,
                         ::testing::Values(StatusCase{{}, 0, {}}, StatusCase{{"paper-near-end"}, 0, {"paper near end"}},
                                           StatusCase{{"paper-out"}, 5, {"paper out", "off-line"}},
                                           StatusCase{{"cover-open"}, 5, {"cover open", "off-line"}},
                                           StatusCase{{"cutter-error"}, 5, {"cutter error", "off-line", "error"}},
                                           StatusCase{{"offline"}, 5, {"off-line"}}));

// The printer logs "print-pty <path>" for its pseudo-terminal, and substr(10) drops that
// 10-character prefix to leave the path.
TEST(CliStatusLinks, PseudoTerminalAndFailures) {
  rwtest::VPrinterProcess printer({"--print-pty", "--state", "paper-near-end"});
  std::string pty;
  for (const std::string &line : printer.Lines())
    if (line.rfind("print-pty ", 0) == 0) pty = line.substr(10);
  const auto serial = RunCli({"-p", "serial://" + pty, "status"});
  EXPECT_EQ(serial.exit, 0) << serial.err;
  EXPECT_NE(serial.out.find("ready"), std::string::npos) << serial.out;
  EXPECT_NE(serial.out.find("paper near end"), std::string::npos) << serial.out;

  // A file: address cannot report status, so it is a usage error (2). A serial device that does
  // not exist is a link failure (4).
  const auto file = RunCli({"-p", "file:x.bin", "status"});
  EXPECT_EQ(file.exit, 2);
  EXPECT_NE(file.err.find("cannot use a file: address"), std::string::npos) << file.err;
  const auto missing = RunCli({"-p", "serial:///dev/rollwise-no-such-tty", "status"});
  EXPECT_EQ(missing.exit, 4) << missing.err;
}

class CliMaintenance : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TestFolder(); }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// 40000 random bytes sent over UDP. Progress goes to standard error with the percentage padded to
// three places, hence the two spaces before "50%".
TEST_F(CliMaintenance, UpdateSendsEveryByteWithPlainProgressLines) {
  const std::string firmware = (dir_ / "fw.bin").string(), received = (dir_ / "received.bin").string();
  rwtest::WriteFile(firmware, RandomBytes(40000));
  rwtest::VPrinterProcess printer({"--udp", "127.0.0.1:0", "--program-out", received});
  const auto r = RunCli({"-p", "udp://127.0.0.1:" + std::to_string(printer.Port("udp")), "update", firmware});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.err.find("update: 100%  40000 of 40000 bytes"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("update:  50%"), std::string::npos) << r.err;
  // The printer may finish writing the received file after the command exits, so this polls for up
  // to 100 × 20 ms = 2 s.
  for (int i = 0; i < 100 && rwtest::ReadFile(received).size() < 40000; ++i) ::usleep(20000);
  EXPECT_EQ(rwtest::ReadFile(received), rwtest::ReadFile(firmware));
}

TEST_F(CliMaintenance, CtrlCCancelsTheUpdateAndThePrinterStillAnswers) {
  const std::string firmware = (dir_ / "fw.bin").string(), received = (dir_ / "received.bin").string();
  rwtest::WriteFile(firmware, RandomBytes(256 * 1024));
  // --delay 5 slows the printer down, so a 256 KiB update is still running when the 10% line
  // appears and SIGINT is sent.
  rwtest::VPrinterProcess printer({"--udp", "127.0.0.1:0", "--delay", "5", "--program-out", received});
  const std::string address = "udp://127.0.0.1:" + std::to_string(printer.Port("udp"));
  rwtest::CliProcess update({"-p", address, "update", firmware});
  ASSERT_TRUE(update.WaitForError("update:  10%", 30000));
  update.Signal(SIGINT);
  const auto r = update.Wait();
  // 130 follows the 128-plus-signal convention for SIGINT.
  EXPECT_EQ(r.exit, 130) << r.err;
  EXPECT_NE(r.err.find("cancelled; the printer answers"), std::string::npos) << r.err;
  // A cancelled update leaves no received file at the --program-out path.
  EXPECT_FALSE(fs::exists(received));
  // The follow-up read-flash shows the printer still serves maintenance requests after the cancel.
  const auto after = RunCli({"-p", address, "read-flash", "0", "256", (dir_ / "flash.bin").string()});
  EXPECT_EQ(after.exit, 0) << after.err;
}

TEST_F(CliMaintenance, ReadFlashCopiesTheRangeAsked) {
  const std::string flash = (dir_ / "flash.bin").string(), out = (dir_ / "out.bin").string();
  const std::string content = RandomBytes(8192);
  rwtest::WriteFile(flash, content);
  rwtest::VPrinterProcess printer({"--udp", "127.0.0.1:0", "--flash", flash});
  const std::string address = "udp://127.0.0.1:" + std::to_string(printer.Port("udp"));
  // The offset is accepted in hex: 0x100 with 3000 bytes must equal content[256, 3256).
  const auto r = RunCli({"-p", address, "read-flash", "0x100", "3000", out, "--json"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(rwtest::ReadFile(out), content.substr(0x100, 3000));
  EXPECT_EQ(nlohmann::json::parse(r.out)["bytes"], 3000);

  // Exit 3 means an unreadable input file. Exit 2 means an argument the command refuses: a word
  // where the offset belongs, or the TCP address given to update.
  EXPECT_EQ(RunCli({"-p", address, "update", (dir_ / "missing.bin").string()}).exit, 3);
  EXPECT_EQ(RunCli({"-p", address, "read-flash", "zero", "10", out}).exit, 2);
  EXPECT_EQ(RunCli({"-p", "tcp://127.0.0.1", "update", flash}).exit, 2);
}

// When no private network can be set up, the test returns without checking anything. The namespace
// keeps the broadcasts away from real networks, and the printer listens on every interface for
// both discovery ports.
TEST(CliNetwork, DiscoverAndConfigureInAPrivateNetwork) {
  if (!rwtest::RunInPrivateNetwork()) return;
  rwtest::VPrinterProcess printer({"--discovery", "0.0.0.0:3289", "--str-discovery", "0.0.0.0:22222", "--config",
                                   "--mac", "02-00-00-00-00-07", "--name", "Kitchen"});
  ASSERT_TRUE(printer.Ready());
  const auto found = RunCli({"discover", "--for", "500", "--json"});
  ASSERT_EQ(found.exit, 0) << found.err;
  const auto list = nlohmann::json::parse(found.out)["printers"];
  // Exactly one printer is expected, because the namespace holds only this virtual one.
  ASSERT_EQ(list.size(), 1u) << found.out;
  EXPECT_EQ(list[0]["mac"], "02-00-00-00-00-07");
  EXPECT_EQ(list[0]["name"], "Kitchen");

  const auto renamed = RunCli({"configure", "--mac", "02-00-00-00-00-07", "--name", "Front desk"});
  EXPECT_EQ(renamed.exit, 0) << renamed.err;
  // The rename is checked through the printer's own "network" control report, not through the
  // command's output.
  EXPECT_NE(printer.Control("network").find("Front desk"), std::string::npos) << printer.Control("network");

  // A MAC no printer answers to ends in exit 6 once the 600 timeout runs out.
  const auto nobody = RunCli({"--timeout", "600", "configure", "--mac", "02-00-00-00-00-99", "--name", "x"});
  EXPECT_EQ(nobody.exit, 6) << nobody.err;
}

TEST(CliNetwork, WifiPasswordNeverComesFromTheCommandLine) {
  if (!rwtest::RunInPrivateNetwork()) return;
  rwtest::VPrinterProcess printer({"--airkiss", "0.0.0.0:10000"});
  // The password arrives on standard input with a trailing newline; the printer's decoded line
  // shows it without the newline.
  const auto r = RunCli({"configure", "--wifi", "Home", "--airkiss", "--password-stdin"}, "secret 123\n");
  EXPECT_EQ(r.exit, 0) << r.err;
  bool decoded = false;
  for (const std::string &line : printer.MoreLines(500))
    decoded |= line.find("ssid=\"Home\" password=\"secret 123\"") != std::string::npos;
  EXPECT_TRUE(decoded);
  // A password given on the command line is refused as a usage error (2).
  EXPECT_EQ(RunCli({"configure", "--wifi", "Home", "--airkiss", "--password", "x"}).exit, 2);
}

TEST(CliSymbols, BarcodeAndQrPicturesDecode) {
  const fs::path dir = TestFolder();
  // Without zbarimg the pictures cannot be decoded, so the test is skipped.
  if (std::system("command -v zbarimg >/dev/null") != 0) GTEST_SKIP() << "zbarimg is not installed";
  struct Case {
    std::vector<std::string> args;
    std::string decoded;
  };
  // Each expected string is zbarimg's "TYPE:data" line for the picture the command draws.
  for (const Case &c : {Case{{"barcode", "RW-104277", "-t", "code128"}, "CODE-128:RW-104277"},
                        Case{{"barcode", "4006381333931", "-t", "ean13", "--module", "3"}, "EAN-13:4006381333931"},
                        Case{{"qr", "https://example.com/r/0042?qty=25", "--level", "q"},
                             "QR-Code:https://example.com/r/0042?qty=25"}}) {
    // Every case writes to the same file, overwriting the previous picture.
    const std::string png = (dir / "symbol.png").string();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", png});
    const auto r = RunCli(args);
    ASSERT_EQ(r.exit, 0) << r.err;
    FILE *zbar = ::popen(("zbarimg -q " + png).c_str(), "r");
    char line[512] = "";
    const bool read = std::fgets(line, sizeof line, zbar) != nullptr;
    ::pclose(zbar);
    EXPECT_TRUE(read);
    // The newline is part of the comparison, so the decoder must print exactly one symbol line.
    EXPECT_EQ(std::string(line), c.decoded + "\n");
  }
  // "12ab" is not all digits, so the EAN-13 request fails as bad input (3).
  const auto bad = RunCli({"barcode", "12ab", "-t", "ean13", "-o", (dir / "x.png").string()});
  EXPECT_EQ(bad.exit, 3) << bad.err;
  fs::remove_all(dir);
}

}  // namespace
