// A printer that vanishes, a job cancelled while it prints, and documents
// that cannot be printed: each job ends with a reason, the printer is left
// clean, and the application goes on serving.
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "printer_app/fixture.h"

namespace apptest {
namespace {

class Failures : public PrinterAppTest {
 protected:
  // Random grey: dithered, it packs poorly, so it takes the slow printer long.
  std::string NoisePng(int height) {
    // The fixed seed 7 makes the noise, and so how long the slow printer takes over it, the same
    // on every run; each pixel keeps the low byte of a 32-bit draw.
    Grey noise{576, height, std::vector<uint8_t>(static_cast<size_t>(576) * height)};
    std::mt19937 random(7);
    for (auto &v : noise.pixels) v = static_cast<uint8_t>(random());
    const std::string path = File("noise.png");
    EXPECT_TRUE(WritePng(path, noise));
    return path;
  }

  // Finds "name=" in the printer's status reply and parses the digits after the '=': for
  // "received=20480 printed=100", Counter("received") starts just past the '=' and stoul stops at
  // the space, giving 20480. A name not in the reply counts as 0.
  unsigned Counter(const std::string &name) {
    const std::string status = printer_->Control("status");
    size_t at = status.find(name + "=");
    return at == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(status.substr(at + name.size() + 1)));
  }

  // Polls every 50 ms. It returns true as soon as the counter reaches at_least, so a counter that
  // is already high returns at once without sleeping. It returns false once the deadline passes
  // with the counter still below at_least.
  bool WaitForCounter(const std::string &name, unsigned at_least, int timeout_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Counter(name) < at_least)
      if (std::chrono::steady_clock::now() >= until) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
  }

  // Prints a small picture after a failure and expects it to complete (state 9). Waiting for any
  // of 7, 8 or 9 lets a cancelled or aborted job end the wait early, so the check fails with its
  // message instead of timing out.
  void ExpectStillServing() {
    EXPECT_TRUE(app_->Alive());
    ASSERT_TRUE(WritePng(File("small.png"), Picture(100, 40, 10, 10, 50, 20)));
    int job = PrintFile(dir_, uri_, File("small.png"), "image/png");
    JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 20000);
    EXPECT_EQ(info.state, 9) << info.message;
  }
};

TEST_F(Failures, APrinterThatVanishesMidJobFailsTheJobWithAReason) {
  // The low print speed keeps the job printing long enough for the printer to be stopped in the
  // middle of it.
  Start({"--print-speed", "20000"});
  int job = PrintFile(dir_, uri_, NoisePng(2000), "image/png");
  ASSERT_GT(job, 0);
  // The job must be under way at the printer before it disappears, so the test waits until the
  // "received" counter reaches 20000.
  ASSERT_TRUE(WaitForCounter("received", 20000, 15000));
  printer_->Stop();
  JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 30000);
  // IPP job-state 8 is aborted, the end a failed job must reach; its message must carry the
  // reason.
  EXPECT_EQ(info.state, 8);
  EXPECT_FALSE(info.message.empty());
  EXPECT_TRUE(app_->Alive());
  // After the connection is lost, the printer is reported offline while the application process
  // keeps running.
  EXPECT_TRUE(Has(PrinterReasons(uri_), "offline"));
}

TEST_F(Failures, CancelDuringALongJobStopsThePrinterCleanly) {
  // 4000 rows of dithered noise take the slow printer about 7 s.
  Start({"--print-speed", "40000"});
  int job = PrintFile(dir_, uri_, NoisePng(4000), "image/png");
  ASSERT_TRUE(WaitForCounter("received", 20000, 15000));
  const std::string cancel = R"({
  NAME "cancel-job"
  OPERATION Cancel-Job
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR integer job-id $job
  ATTR name requesting-user-name tester
  STATUS successful-ok
}
)";
  // The $job in the test text is filled from the -d job=N define; exit code 0 means ipptool saw
  // successful-ok.
  ASSERT_EQ(Ipptool(dir_, uri_, cancel, {{"job", std::to_string(job)}}).exit_code, 0);
  // IPP job-state 7 is canceled.
  EXPECT_EQ(WaitForJob(uri_, job, {7, 8, 9}, 20000).state, 7);
  // The rows the printer held are printed and the paper cut: a receipt
  // shorter than the picture, and then the printer is still.
  auto renders = WaitForRenders(*printer_, 1, 10000);
  ASSERT_EQ(renders.size(), 1u);
  // The render's height arrives as text in the JSON line. Fewer than 4000 rows shows that printing
  // stopped before the picture's end.
  EXPECT_LT(std::atoi(JsonField(renders[0], "height").c_str()), 4000);
  // Two samples of "printed", taken a second apart, show that nothing more reaches the paper after
  // the cancel.
  const unsigned printed = Counter("printed");
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_EQ(Counter("printed"), printed);
  ExpectStillServing();
}

TEST_F(Failures, DocumentsThatCannotBePrintedFailWithAMessage) {
  Start();
  ASSERT_TRUE(WritePng(File("whole.png"), Picture(300, 200, 0, 0, 150, 100)));
  std::ifstream whole(File("whole.png"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  // Half the PNG's bytes keeps its signature but cuts the image data off.
  std::ofstream(File("truncated.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(File("fake.pdf")) << "this is not a PDF\n";
  // Ten real rows padded with white to a page 100000 rows tall; the job's message must name that
  // height.
  ASSERT_TRUE(WritePwgRaster(File("tall.pwg"), Picture(576, 10, 0, 0, 576, 10), 100000));
  struct Case {
    std::string file, format, says;
  } cases[] = {
      {File("truncated.png"), "image/png", "PNG"},
      {File("fake.pdf"), "application/pdf", "PDF"},
      {File("tall.pwg"), "image/pwg-raster", "100000"},
  };
  // Each document must end aborted (8) with a message containing its `says` text.
  for (const Case &c : cases) {
    int job = PrintFile(dir_, uri_, c.file, c.format);
    ASSERT_GT(job, 0) << c.file;
    JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 30000);
    EXPECT_EQ(info.state, 8) << c.file;
    EXPECT_NE(info.message.find(c.says), std::string::npos) << c.file << ": " << info.message;
  }
  // A short 500 ms look shows that none of the three documents produced a render.
  EXPECT_TRUE(WaitForRenders(*printer_, 1, 500).empty());
  ExpectStillServing();
}

}  // namespace
}  // namespace apptest
