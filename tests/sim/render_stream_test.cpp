// The byte stream as a whole: chunk boundaries change nothing, every cut
// ends a receipt, recorded commands reach the job lines, and bad or hostile
// input is skipped and reported without stopping the printer.
#include <fstream>
#include <random>

#include "render_test_support.h"
#include "sim/render/render_limits.h"

namespace {

using namespace rendertest;

// ESC i, which these tests expect to end a receipt as a full cut.
const std::string kCut = Bytes({0x1B, 'i'});

// Builds one stream that reaches many paths: a reset, centring, an ASCII line and a UTF-8 line, a
// 30-row raster in blocks of 24 and 6, a Code 128, a QR via GS k 97, a drawer pulse, then a cut,
// one more line and GS V 66. That makes two jobs: the first ends at ESC i and the second at GS V
// 66.
std::string Mixed() {
  const Image image = TestImage(10, 30);
  std::string s = Bytes({0x1B, '@', 0x1B, 'a', 1}) + "Mixed stream\n" + "\xE4\xB8\xAD\xE6\x96\x87\n";
  for (int y = 0; y < 30; y += 24)
    s += Bytes({0x1D, 'v', '0', 0}) + LE16(10) + LE16(std::min(24, 30 - y)) + image.Rows(y, std::min(24, 30 - y));
  s += Bytes({0x1D, 'k', 73, 6}) + "{B1234";
  s += Bytes({0x1D, 'k', 97, 0, 2}) + LE16(5) + "hello";
  s += Bytes({0x1B, 'p', 0, 50, 100}) + "tail\n" + kCut + "second\n" + Bytes({0x1D, 'V', 66, 40});
  return s;
}

// Split feeding must reproduce every picture dot for dot, along with each job's recorded commands,
// however the bytes are cut into chunks, down to one byte at a time.
TEST(RenderStream, ChunkBoundariesChangeNothing) {
  const std::string stream = Mixed();
  const Rendered whole = Render(stream);
  ASSERT_EQ(whole.jobs.size(), 2u);
  for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64)}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    const Rendered split = Render(stream, 576, chunk);
    ASSERT_EQ(split.jobs.size(), whole.jobs.size());
    for (size_t i = 0; i < whole.jobs.size(); ++i) {
      EXPECT_EQ(split.PictureOf(i).dots, whole.PictureOf(i).dots);
      EXPECT_EQ(Field(split.jobs[i], "recorded"), Field(whole.jobs[i], "recorded"));
    }
  }
}

// In order: "one" then a cut is a full cut, and the second cut finds blank paper and makes no job.
// ESC m and GS V 1 are partial cuts. GS V 65 100 feeds and then makes a full cut. "five" has no
// newline and no cut, so it ends at end of data.
TEST(RenderStream, EveryCutEndsAReceipt) {
  const Rendered run = Render("one\n" + kCut + kCut + "two\n" + Bytes({0x1B, 'm'}) + "three\n" +
                              Bytes({0x1D, 'V', 1}) + "four\n" + Bytes({0x1D, 'V', 65, 100}) + "five");
  ASSERT_EQ(run.jobs.size(), 5u) << "a cut on blank paper makes no picture";
  const char *ends[] = {"full cut", "partial cut", "partial cut", "full cut", "end of data"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(Field(run.jobs[i], "end"), ends[i]);
  // The 32-dot text line plus the 100 dots fed by GS V 65.
  EXPECT_EQ(run.PictureOf(3).height, 32 + 100) << "GS V 65 feeds before it cuts";
  EXPECT_EQ(run.PictureOf(4).height, 32) << "the line left in the buffer prints at the end";
}

// Each command follows one text line. Its entry must appear in the job line with no skip, and the
// paper stays at the single line's 32 dots. The expected numbers show the scaling: the drawer's 25
// and 250 become 50 and 500 ms, the beep's 2 becomes 200 ms, F4 01 is 500 little-endian, mask 256
// is bit 8 matching slot "8", and 0xFE read as a signed byte is −2.
TEST(RenderStream, RecordedCommandsReachTheJobLine) {
  struct Case {
    const char *name;
    std::string command;
    std::string entry;
  } cases[] = {
      {"drawer", Bytes({0x1B, 'p', 1, 25, 250}), "\"what\":\"drawer\",\"pin\":1,\"onMs\":50,\"offMs\":500"},
      {"beep", Bytes({0x1B, 'B', 3, 2}), "\"what\":\"beep\",\"count\":3,\"durationMs\":200"},
      {"black mark on", Bytes({0x1F, 0x1B, 0x1F, 0x80, 4, 5, 6, 0x44}), "\"what\":\"black mark mode\",\"on\":true"},
      {"black mark off", Bytes({0x1F, 0x1B, 0x1F, 0x80, 4, 5, 6, 0x66}), "\"what\":\"black mark mode\",\"on\":false"},
      {"black mark search", Bytes({0x1F, 0x1B, 0x1F, 0x81, 4, 5, 6, 0xF4, 0x01}),
       "\"what\":\"black mark search length\",\"dots\":500"},
      {"black mark cut position", Bytes({0x1D, '(', 'F', 4, 0, 2, 1, 20, 0}),
       "\"what\":\"black mark cut position\",\"dots\":-20"},
      {"feed to black mark", Bytes({0x1D, 0x0C}), "\"what\":\"feed to black mark\""},
      {"print speed package",
       Bytes({0x1F, 'S', 0, 0, 1, 0, 0, 0, 0, 0, 0x13}) + std::string(13, '\0') + "\x05" + std::string(5, '\0') + "\x05",
       "\"what\":\"hardware settings\",\"mask\":256,\"checkOk\":true,\"slots\":{\"8\":5},\"printSpeed\":5"},
      {"Wi-Fi package", Bytes({0x1F, '(', 0x0F, 0x0B, 0, 0x1F, 'w', 2, 'A', 'B', 3, 1, 2, 'C', 'D', 0x1F ^ 'w' ^ 2 ^ 'A' ^ 'B' ^ 3 ^ 1 ^ 2 ^ 'C' ^ 'D'}),
       "\"what\":\"wifi\",\"ssid\":\"AB\",\"passphraseLength\":2,\"checkOk\":true"},
      {"print speed", Bytes({0x1F, '(', 's', 2, 0, 3, 0}), "\"what\":\"print speed\",\"speed\":3"},
      {"density", Bytes({0x12, '#', 9}), "\"what\":\"print density\",\"level\":9"},
      {"label calibration", Bytes({0x1F, 'c'}), "\"what\":\"label calibration\""},
      {"label paper motion", Bytes({0x1A, 0x0C, 0x30}), "\"what\":\"label paper motion\",\"to\":\"next label\""},
      {"label position adjustment", Bytes({0x1F, '(', 'L', 4, 0, 0x53, 0xFE, 0x10, 0x53 ^ 0xFE ^ 0x10}),
       "\"what\":\"label position adjustment\",\"a\":16,\"b\":-2,\"checkOk\":true"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A text line comes first, so the job has a picture whose height can be checked.
    const Rendered run = Render("x\n" + c.command + kCut);
    ASSERT_EQ(run.jobs.size(), 1u);
    EXPECT_NE(run.jobs[0].find(c.entry), std::string::npos) << run.jobs[0];
    EXPECT_EQ(Field(run.jobs[0], "skipped"), "[");
    EXPECT_EQ(run.PictureOf(0).height, 32) << "recorded, not drawn";
  }
  const std::string passphrase = "secret-passphrase";
  // The same Wi-Fi frame shape, now with a 17-character passphrase and a matching XOR check byte
  // over the inner bytes.
  const std::string inner = Bytes({0x1F, 'w', 2, 'A', 'B', 3, 1, int(passphrase.size())}) + passphrase;
  char check = 0;
  for (char c : inner) check ^= c;
  const Rendered wifi = Render(Bytes({0x1F, '(', 0x0F}) + LE16(int(inner.size()) + 1) + inner + check);
  // The job line may report the passphrase length but never the passphrase itself.
  EXPECT_EQ(wifi.jobs[0].find(passphrase), std::string::npos) << "the passphrase stays out of the log";
}

// Each bad command sits between A and B. Its report must give offset 1 (A is byte 0), a reason and
// the bytes in hex, and both letters must still print. For example, the stored-graphics case
// declares 00 00 00 10, which is 0x10000000 bytes in little-endian.
TEST(RenderStream, BadInputIsSkippedAndReported) {
  struct Case {
    const char *name;
    std::string bad;
    std::string reason;
    std::string bytes;
  } cases[] = {
      {"unknown ESC", Bytes({0x1B, 0x99}), "unknown command", "1b 99"},
      {"unknown GS", Bytes({0x1D, 0x01}), "unknown command", "1d 01"},
      {"unknown label command", Bytes({0x1A, 0x77, 0}), "unknown command", "1a 77"},
      {"unsupported vendor frame", Bytes({0x1F, '(', 0x7E, 2, 0, 1, 2}), "not supported", "1f 28 7e 02 00 01 02"},
      {"raster block over the limit", Bytes({0x1D, 'v', '0', 0, 0xFF, 0xFF, 0xFF, 0xFF}), "refused", "1d 76 30 00 ff ff ff ff"},
      {"stored graphics over the limit", Bytes({0x1D, '8', 'L', 0, 0, 0, 0x10}), "refused", "1d 38 4c 00 00 00 10"},
      {"label image over the limit", Bytes({0x1A, '!', 0xFF, 0, 0, 0, 0, 8, 0, 1, 0, 0, 0, 0, 0x40}), "refused", "1a 21 ff"},
      {"unknown cut mode", Bytes({0x1D, 'V', 9}), "unknown cut mode", "1d 56 09"},
      {"unknown multi-byte encoding", Bytes({0x1B, '9', 7}), "unknown multi-byte encoding", "1b 39 07"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Rendered run = Render("A" + c.bad + "B\n" + kCut);
    ASSERT_EQ(run.jobs.size(), 1u);
    const std::string &job = run.jobs[0];
    EXPECT_NE(job.find("\"at\":1,"), std::string::npos) << job;
    EXPECT_NE(job.find(c.reason), std::string::npos) << job;
    EXPECT_NE(job.find("\"bytes\":\"" + c.bytes), std::string::npos) << job;
    EXPECT_EQ(Field(job, "characters"), "2") << "A and B both print";
  }
}

// "text\n" is 5 bytes, so the command starts at 5. It declares 4 bytes × 10 rows = 40 bytes of
// data but carries only 3, so the reported length of 11 is its 8 header bytes plus those 3.
TEST(RenderStream, CommandCutByTheEndOfDataIsReportedAsTruncated) {
  const Rendered run = Render("text\n" + Bytes({0x1D, 'v', '0', 0, 4, 0, 10, 0, 1, 2, 3}));
  ASSERT_EQ(run.jobs.size(), 1u);
  EXPECT_EQ(run.PictureOf(0).height, 32);
  EXPECT_NE(run.jobs[0].find("\"at\":5,\"length\":11,\"bytes\":\"1d 76 30 00"), std::string::npos) << run.jobs[0];
  EXPECT_NE(run.jobs[0].find("the data ends inside this command"), std::string::npos);
}

TEST(RenderStream, TransportTrafficIsNotPrinted) {
  // A maintenance packet, a status request, the clear-buffer request and the
  // status push enable command carry bytes that would otherwise print.
  std::string packet = Bytes({0x03, 0xFF, 0x20, 0x00, 0, 0, 0, 0, 8, 0});
  // The packet's header is followed by an XOR of its 10 bytes.
  char check = 0;
  for (char c : packet) check ^= c;
  packet += check;
  char dataCheck = 0;
  for (char c : std::string("DEVICE??")) dataCheck ^= c;
  // The data's own XOR check byte goes before the data.
  packet += dataCheck + std::string("DEVICE??");
  // The status requests, the 1F ( c frame holding ESC @ bytes, and GS ( H must all pass without
  // printing, so only "ok" counts as characters.
  const std::string stream = packet + Bytes({0x10, 0x04, 1, 0x10, 0x05, 0xFF, 1, 2}) +
                             Bytes({0x1F, '(', 'c', 10, 0, 0x1B, '@', 1, 2, 3, 0, 4, 5, 0x1B, '@'}) +
                             Bytes({0x1D, '(', 'H', 6, 0, '0', '0', 1, 0, 0, 0}) + "ok\n" + kCut;
  const Rendered run = Render(stream);
  ASSERT_EQ(run.jobs.size(), 1u);
  EXPECT_EQ(Field(run.jobs[0], "characters"), "2") << run.jobs[0];
  EXPECT_EQ(Field(run.jobs[0], "skipped"), "[");
}

TEST(RenderStream, LongReceiptsGoOnInANewPicture) {
  // Feeds of 255 dots until the paper is past one picture's length.
  std::string stream = "top\n";
  // kMaxReceiptRows / 255 + 2 feeds of 255 dots take the paper past the limit whatever its value.
  for (int i = 0; i < rwsim::kMaxReceiptRows / 255 + 2; ++i) stream += Bytes({0x1B, 'J', 255});
  stream += "bottom\n" + kCut;
  const Rendered run = Render(stream);
  ASSERT_EQ(run.jobs.size(), 2u);
  EXPECT_EQ(Field(run.jobs[0], "end"), "length limit");
  // The first picture is closed at the limit, and the remaining paper starts a second job.
  EXPECT_LE(std::stoi(Field(run.jobs[0], "height")), rwsim::kMaxReceiptRows);
  EXPECT_EQ(Field(run.jobs[1], "end"), "full cut");
}

TEST(RenderStream, WithoutAnOutputFolderOnlyTheLinesAreMade) {
  std::vector<std::string> lines;
  // An empty output folder makes the engine write job lines only, so "file" is reported as null.
  rwsim::PrintEngine engine({576, ""}, [&](const std::string &line) { lines.push_back(line); });
  const std::string stream = "no files\n" + kCut;
  engine.Feed(reinterpret_cast<const uint8_t *>(stream.data()), stream.size());
  // A null buffer is fed as well, and there must still be exactly one line.
  engine.Feed(nullptr, 10);
  engine.Flush();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Field(lines[0], "file"), "null");
  EXPECT_EQ(Field(lines[0], "height"), "32");
}

TEST(RenderStream, RandomStreamsNeverStopThePrinter) {
  std::mt19937 random(11);
  // About a quarter of the noise bytes are command introducers, so commands keep starting partway
  // through the noise.
  const char introducers[] = {0x1B, 0x1C, 0x1D, 0x1F, 0x1A, 0x10, 0x12, 0x03, 0x0A};
  for (int round = 0; round < 20; ++round) {
    std::string noise;
    for (int i = 0; i < 3000; ++i)
      noise += random() % 4 == 0 ? introducers[random() % sizeof introducers] : char(random() & 0x7F);
    std::vector<std::string> lines;
    rwsim::PrintEngine engine({384, ""}, [&](const std::string &line) { lines.push_back(line); });
    engine.Feed(reinterpret_cast<const uint8_t *>(noise.data()), noise.size());
    // After the noise come resets, 300 zero bytes and a text line with a cut. The test asserts
    // only that some line came out and does not check that "alive" printed.
    const std::string after = Bytes({0x1B, '@', 0x1B, 'S', 0x1A, 'O', 1, 1}) + std::string(300, '\0') + "alive\n" + kCut;
    engine.Feed(reinterpret_cast<const uint8_t *>(after.data()), after.size());
    engine.Flush();
    ASSERT_FALSE(lines.empty());
  }
}

// Runs the rollwise-render binary on a file holding Mixed(). It must exit with 0, print one line
// per job (two here), and write the first picture 384 dots wide as receipt-0001.png under the out
// folder.
TEST(RenderStream, PreviewProgramRendersAFile) {
  const std::string dir = FreshDir();
  const auto guard = FreshDirGuard(dir);
  const std::string input = dir + "/capture.bin";
  std::ofstream(input, std::ios::binary) << Mixed();
  const std::string program = std::string(ROLLWISE_BINARY_DIR) + "/sim/render/rollwise-render";
  const std::string command = program + " " + input + " --out " + dir + "/out --width 384";
  const auto [lines, status] = RunProgram(command);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 2u);
  const Picture first = ReadPng(Field(lines[0], "file"));
  EXPECT_EQ(first.width, 384);
  EXPECT_EQ(Field(lines[0], "file"), dir + "/out/receipt-0001.png");

  // Each of these must exit non-zero: no arguments, an input without --out, width 3, and an
  // unknown flag.
  for (const std::string &args : {std::string(""), " " + input, " " + input + " --out " + dir + " --width 3",
                                 " " + input + " --bogus"})
    EXPECT_NE(std::system((program + args + " >/dev/null 2>&1").c_str()), 0) << args;
  // An input file that does not exist must also fail.
  EXPECT_NE(std::system((program + " " + dir + "/missing.bin --out " + dir + " >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
