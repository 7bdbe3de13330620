// A printer that vanishes, a job cancelled while it prints, and documents
// that cannot be printed: each job ends with a reason, the printer is left
// clean, and the application goes on serving.
#include <cups/raster.h>
#include <fcntl.h>
#include <unistd.h>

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
    Grey noise{576, height, std::vector<uint8_t>(static_cast<size_t>(576) * height)};
    std::mt19937 random(7);
    for (auto &v : noise.pixels) v = static_cast<uint8_t>(random());
    const std::string path = File("noise.png");
    EXPECT_TRUE(WritePng(path, noise));
    return path;
  }

  unsigned Counter(const std::string &name) {
    const std::string status = printer_->Control("status");
    size_t at = status.find(name + "=");
    return at == std::string::npos ? 0 : static_cast<unsigned>(std::stoul(status.substr(at + name.size() + 1)));
  }

  bool WaitForCounter(const std::string &name, unsigned at_least, int timeout_ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (Counter(name) < at_least)
      if (std::chrono::steady_clock::now() >= until) return false;
      else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return true;
  }

  void ExpectStillServing() {
    EXPECT_TRUE(app_->Alive());
    ASSERT_TRUE(WritePng(File("small.png"), Picture(100, 40, 10, 10, 50, 20)));
    int job = PrintFile(dir_, uri_, File("small.png"), "image/png");
    JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 20000);
    EXPECT_EQ(info.state, 9) << info.message;
  }
};

TEST_F(Failures, APrinterThatVanishesMidJobFailsTheJobWithAReason) {
  Start({"--print-speed", "4000"});
  int job = PrintFile(dir_, uri_, NoisePng(2000), "image/png");
  ASSERT_GT(job, 0);
  ASSERT_TRUE(WaitForCounter("received", 2000, 15000));
  printer_->Stop();
  JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 30000);
  EXPECT_EQ(info.state, 8);
  EXPECT_FALSE(info.message.empty());
  EXPECT_TRUE(app_->Alive());
  EXPECT_TRUE(Has(PrinterReasons(uri_), "offline"));
}

TEST_F(Failures, CancelDuringALongJobStopsThePrinterCleanly) {
  Start({"--print-speed", "4000"});
  int job = PrintFile(dir_, uri_, NoisePng(2000), "image/png");
  ASSERT_TRUE(WaitForCounter("received", 2000, 15000));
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
  ASSERT_EQ(Ipptool(dir_, uri_, cancel, {{"job", std::to_string(job)}}).exit_code, 0);
  EXPECT_EQ(WaitForJob(uri_, job, {7, 8, 9}, 15000).state, 7);
  // What the printer held was dropped and the paper cut: printing stops at once.
  auto renders = WaitForRenders(*printer_, 1, 10000);
  ASSERT_EQ(renders.size(), 1u);
  const unsigned printed = Counter("printed");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(Counter("printed"), printed);
  EXPECT_LT(std::atoi(JsonField(renders[0], "height").c_str()), 2000);
  ExpectStillServing();
}

// A PWG raster page of 100000 rows, written with libcups.
std::string TallRaster(const std::string &path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  cups_raster_t *raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("roll_max_80x4000mm"), "black_1", 203, 203, "one-sided", nullptr);
  header.cupsWidth = 576;
  header.cupsBytesPerLine = 72;
  header.cupsHeight = 100000;
  cupsRasterWriteHeader2(raster, &header);
  std::vector<unsigned char> line(72, 0);
  for (unsigned y = 0; y < header.cupsHeight; ++y) cupsRasterWritePixels(raster, line.data(), 72);
  cupsRasterClose(raster);
  ::close(fd);
  return path;
}

TEST_F(Failures, DocumentsThatCannotBePrintedFailWithAMessage) {
  Start();
  ASSERT_TRUE(WritePng(File("whole.png"), Picture(300, 200, 0, 0, 150, 100)));
  std::ifstream whole(File("whole.png"), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  std::ofstream(File("truncated.png"), std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(File("fake.pdf")) << "this is not a PDF\n";
  struct Case {
    std::string file, format, says;
  } cases[] = {
      {File("truncated.png"), "image/png", "PNG"},
      {File("fake.pdf"), "application/pdf", "PDF"},
      {TallRaster(File("tall.pwg")), "image/pwg-raster", "100000"},
  };
  for (const Case &c : cases) {
    int job = PrintFile(dir_, uri_, c.file, c.format);
    ASSERT_GT(job, 0) << c.file;
    JobInfo info = WaitForJob(uri_, job, {7, 8, 9}, 30000);
    EXPECT_EQ(info.state, 8) << c.file;
    EXPECT_NE(info.message.find(c.says), std::string::npos) << c.file << ": " << info.message;
  }
  EXPECT_TRUE(WaitForRenders(*printer_, 1, 500).empty());
  ExpectStillServing();
}

}  // namespace
}  // namespace apptest
