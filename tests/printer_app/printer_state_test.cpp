// What the printer pushes shows in IPP: its state reasons, its paper supply
// and media-ready; a printer that stops holds the job until it is mended.
#include <chrono>
#include <thread>

#include "printer_app/fixture.h"

namespace apptest {
namespace {

class PrinterState : public PrinterAppTest {};

// Polls the printer's state reasons every 250 ms until the reason's presence matches present; a
// reason already in the wanted state returns true at once, and false comes only when the deadline
// passes first.
bool WaitForReason(const std::string &uri, const std::string &reason, bool present, int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (Has(PrinterReasons(uri), reason) != present) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return true;
}

TEST_F(PrinterState, PaperOutHoldsTheJobWithMediaEmptyAndItResumesWithPaper) {
  Start();
  // Paper out is switched on before the job is sent, so the job cannot print and is expected to be
  // held in state 5 instead of completing.
  ASSERT_EQ(printer_->Control("paper-out on"), "ok");
  ASSERT_TRUE(WritePng(File("box.png"), Picture(576, 120, 100, 20, 200, 80)));
  int job = PrintFile(dir_, uri_, File("box.png"), "image/png");
  ASSERT_GT(job, 0);
  // Only state 5 is waited for; a job that finished instead would not match, and the assert stops
  // the test there.
  JobInfo held = WaitForJob(uri_, job, {5}, 10000);
  ASSERT_EQ(held.state, 5);
  EXPECT_TRUE(WaitForReason(uri_, "media-empty", true, 10000));
  // Still held a while later, with nothing printed.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  held = GetJob(uri_, job);
  EXPECT_EQ(held.state, 5);
  // The hold must show on the job itself as printer-stopped with a paper-out message, not only in
  // the printer's reasons.
  EXPECT_TRUE(Has(held.reasons, "printer-stopped"));
  EXPECT_NE(held.message.find("paper out"), std::string::npos) << held.message;
  // A short 200 ms look for renders: any render here would mean the held job printed.
  EXPECT_TRUE(WaitForRenders(*printer_, 1, 200).empty());

  // Restoring the paper is the only thing the test does to release the job; no IPP request resumes
  // it.
  ASSERT_EQ(printer_->Control("paper-out off"), "ok");
  JobInfo done = WaitForJob(uri_, job, {7, 8, 9}, 20000);
  EXPECT_EQ(done.state, 9) << done.message;
  EXPECT_EQ(WaitForRenders(*printer_, 1, 5000).size(), 1u);
  EXPECT_TRUE(WaitForReason(uri_, "media-empty", false, 10000));
}

TEST_F(PrinterState, AttributesShowThePaperSupplyReasonsAndFormats) {
  Start();
  // Near-end is turned on before the request, so the answer is expected to carry media-low and a
  // supply level of 10.
  ASSERT_EQ(printer_->Control("paper-near-end on"), "ok");
  const std::string test = R"({
  NAME "get-printer-attributes"
  OPERATION Get-Printer-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  STATUS successful-ok
  EXPECT printer-state-reasons OF-TYPE keyword WITH-VALUE "media-low"
  EXPECT printer-supply-description OF-TYPE text WITH-VALUE "Paper roll"
  EXPECT printer-supply OF-TYPE octetString WITH-VALUE "/level=10;/"
  EXPECT media-ready WITH-VALUE "om_receipt-80-long_80x297mm"
  EXPECT document-format-supported WITH-VALUE "application/pdf"
  EXPECT document-format-supported WITH-VALUE "text/plain"
  EXPECT document-format-supported WITH-VALUE "image/pwg-raster"
  EXPECT print-quality-supported WITH-VALUE 3
  EXPECT print-quality-supported WITH-VALUE 5
  EXPECT cash-drawer-supported WITH-VALUE "drawer-1"
  EXPECT cut-after-default WITH-VALUE "page"
  EXPECT printer-resolution-supported WITH-VALUE 203dpi
  EXPECT printer-kind WITH-VALUE "receipt"
}
)";
  // The status is read when a request comes and the printer is idle; the
  // first answer may predate the printer's first status packet.
  IppResult result;
  // Up to ten tries, 500 ms apart; the result of the last try is what gets checked after the loop.
  for (int attempt = 0; attempt < 10; ++attempt) {
    result = Ipptool(dir_, uri_, test);
    if (result.exit_code == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  EXPECT_EQ(result.exit_code, 0) << result.output;

  ASSERT_EQ(printer_->Control("paper-near-end off"), "ok");
  // Near-end off and cover open together check that reasons are both added and removed in IPP.
  ASSERT_EQ(printer_->Control("cover-open on"), "ok");
  EXPECT_TRUE(WaitForReason(uri_, "cover-open", true, 10000));
  EXPECT_TRUE(WaitForReason(uri_, "media-low", false, 10000));
}

}  // namespace
}  // namespace apptest
