#include "printer_app/job_session.h"

#include "printer_app/devices.h"
#include "printer_app/printer_state.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace printer_app {
namespace {

// Rows per raster command: a multiple of the 24-row blocks and of the
// 16-row dither pattern, small enough to stop soon after a cancel.
constexpr int kBandRows = 240;
// Rows lighter than this everywhere print no dot worth the paper.
constexpr uint8_t kBlank = 250;
// Blank runs shorter than this go as white raster rows, longer ones as a feed.
constexpr int kFeedRun = 24;
constexpr auto kStatusPoll = std::chrono::milliseconds(200);
// A printer that neither confirms nor prints anything for this long has hung.
constexpr auto kNoProgressLimit = std::chrono::seconds(60);
constexpr int kConfirmSliceMs = 2000;
// Bytes sent that the printer has not printed yet, at most: enough to keep
// it busy between its counter reports (a receipt of 1800 rows), little
// enough that a cancel stops it soon, whatever the size of its buffer (what
// was sent cannot be called back).
constexpr int64_t kMaxUnprinted = 128 * 1024;
constexpr int kStopWaitMs = 15000;

bool IsBlank(const uint8_t *row, int width) {
  return std::all_of(row, row + width, [](uint8_t v) { return v >= kBlank; });
}

}  // namespace

JobSession::JobSession(pappl_job_t *job, const pappl_pr_options_t &options, pappl_device_t *device)
    : job_(job), printer_(papplJobGetPrinter(job)), handle_(DeviceHandle(device)) {
  const PrinterModel *model = ModelOfPrinter(printer_);
  settings_ = ReadJobSettings(model ? *model : Models()[0], options);
  if (!handle_) {
    Fail("the printer's device is not one this application opens through the SDK");
    return;
  }
  band_.resize(static_cast<size_t>(settings_.width) *
               static_cast<size_t>(settings_.label ? settings_.label_height : kBandRows));
}

bool JobSession::Fail(const std::string &message, pappl_jreason_t reason) {
  if (!stopped_) {
    papplJobSetMessage(job_, "%s", message.c_str());
    papplLogJob(job_, PAPPL_LOGLEVEL_ERROR, "%s", message.c_str());
    if (reason) papplJobSetReasons(job_, reason, PAPPL_JREASON_NONE);
  }
  stopped_ = true;
  return false;
}

bool JobSession::Cancelled() const { return papplJobIsCanceled(job_); }

bool JobSession::Check(int result, const char *what) {
  if (result == 1) return true;
  std::string why = rollwise_last_error_message();
  int code = rollwise_last_error();
  if (code == ROLLWISE_E_CLOSED || !JX_Port_IsOpened(handle_)) ShowPrinterUnreachable(printer_);
  return Fail(std::string("could not ") + what + ": " + why);
}

bool JobSession::WaitUntilReady() {
  if (stopped_) return false;
  for (;;) {
    if (Cancelled()) {
      StopCleanly();
      return false;
    }
    uint64_t error = 0, info = 0;
    ReadPushedStatus(handle_, &error, &info);
    if (!JX_Port_IsOpened(handle_) || !JX_Port_IsConnectionValid(handle_)) {
      std::string why = rollwise_last_error_message();
      ShowPrinterUnreachable(printer_);
      return Fail("lost the printer: " + why, PAPPL_JREASON_ABORTED_BY_SYSTEM);
    }
    PrinterCondition condition = RefreshPrinter(printer_, handle_);
    if (!condition.stops_printing) {
      if (waiting_shown_) {
        papplJobSetReasons(job_, PAPPL_JREASON_NONE, PAPPL_JREASON_PRINTER_STOPPED);
        papplJobSetMessage(job_, "Printing.");
        waiting_shown_ = false;
      }
      return true;
    }
    if (!waiting_shown_) {
      // The job stays with the printer and goes on once the cause is gone.
      papplJobSetReasons(job_, PAPPL_JREASON_PRINTER_STOPPED, PAPPL_JREASON_NONE);
      papplJobSetMessage(job_, "Waiting for the printer: %s.", DescribeStatus(error, info).c_str());
      waiting_shown_ = true;
    }
    std::this_thread::sleep_for(kStatusPoll);
  }
}

bool JobSession::Begin() {
  if (stopped_) return false;
  WaitForFirstStatus(handle_, 2000);
  uint64_t time_ms = 0;
  JX_Printer_GetPrinterPrintedInfo(handle_, &printed_at_start_, &time_ms);
  written_at_start_ = BytesWritten(handle_);
  // A printer that reports no counts is sent to as fast as it takes the data.
  counting_ = time_ms != 0;
  papplLogJob(job_, PAPPL_LOGLEVEL_DEBUG, "Printer's printed count %u%s; %llu bytes written on this link.",
              printed_at_start_, counting_ ? "" : " (not reported: no flow control)",
              static_cast<unsigned long long>(written_at_start_));
  if (!WaitUntilReady()) return false;
  if (!Check(JX_Pos_ResetPrinter(handle_), "reset the printer")) return false;
  if (settings_.label) return Check(JX_Label_EnableLabelMode(handle_), "switch to label mode");
  return true;
}

bool JobSession::StartPage() {
  if (stopped_) return false;
  band_rows_ = 0;
  pending_blank_ = 0;
  page_rows_ = 0;
  if (settings_.label) std::fill(band_.begin(), band_.end(), 255);
  return true;
}

bool JobSession::AddRow(const uint8_t *grey) {
  if (stopped_) return false;
  const int width = settings_.width;
  ++page_rows_;
  if (settings_.label) {
    // Rows past the label's end would print on the next label: they are left out.
    if (band_rows_ < settings_.label_height)
      std::copy(grey, grey + width, band_.begin() + static_cast<ptrdiff_t>(band_rows_++) * width);
    return true;
  }
  if (page_rows_ > kMaxReceiptDots)
    return Fail("the page is longer than " + std::to_string(kMaxReceiptDots) + " dots (4 m of paper)",
                PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR);
  if (IsBlank(grey, width)) {
    ++pending_blank_;
    return true;
  }
  if (pending_blank_ >= kFeedRun) {
    if (!FlushBand() || !FeedBlank(pending_blank_)) return false;
  } else {
    for (; pending_blank_ > 0; --pending_blank_) {
      std::fill_n(band_.begin() + static_cast<ptrdiff_t>(band_rows_++) * width, width, 255);
      if (band_rows_ == kBandRows && !FlushBand()) return false;
    }
  }
  pending_blank_ = 0;
  std::copy(grey, grey + width, band_.begin() + static_cast<ptrdiff_t>(band_rows_++) * width);
  return band_rows_ < kBandRows || FlushBand();
}

int64_t JobSession::Unprinted() const {
  unsigned printed = 0;
  JX_Printer_GetPrinterPrintedInfo(handle_, &printed, nullptr);
  const int64_t sent = static_cast<int64_t>(BytesWritten(handle_) - written_at_start_);
  return sent - static_cast<int64_t>(static_cast<unsigned>(printed - printed_at_start_));
}

bool JobSession::WaitForRoom() {
  while (counting_) {
    if (Unprinted() <= kMaxUnprinted) return true;
    if (!WaitUntilReady()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WaitUntilReady();
}

bool JobSession::FlushBand() {
  if (band_rows_ == 0) return true;
  if (!WaitForRoom()) return false;
  const int width = settings_.width, rows = band_rows_;
  band_rows_ = 0;
  uncut_ = true;
  return Check(JX_Pos_PrintRasterImageFromPixels(handle_, band_.data(), width * rows, width, rows, width,
                                                 ROLLWISE_PIXEL_FORMAT_GREY, settings_.binarization,
                                                 settings_.compression),
               "send the picture");
}

bool JobSession::FeedBlank(int rows) {
  if (!WaitForRoom()) return false;
  pending_blank_ = 0;
  return Check(JX_Pos_FeedDot(handle_, rows), "feed the paper");
}

bool JobSession::SendLabel() {
  if (!WaitForRoom()) return false;
  const int width = settings_.width, height = settings_.label_height;
  uncut_ = true;
  return Check(JX_Label_PageBegin(handle_, 0, 0, width, height, ROLLWISE_LABEL_ROTATE_0), "open a label") &&
         Check(JX_Label_DrawImageFromPixels(handle_, 0, 0, band_.data(), width * height, width, height, width,
                                            ROLLWISE_PIXEL_FORMAT_GREY, settings_.binarization,
                                            settings_.compression),
               "send the label's picture") &&
         Check(JX_Label_PagePrint(handle_, 1), "print the label");
}

bool JobSession::EndPage() {
  if (stopped_) return false;
  bool ok = settings_.label ? SendLabel() : FlushBand();
  if (!ok) return false;
  papplJobSetImpressionsCompleted(job_, 1);
  return Cut(CutAfter::Page);
}

bool JobSession::EndCopy() { return !stopped_ && Cut(CutAfter::Copy); }

bool JobSession::Cut(CutAfter level) {
  if (!uncut_ || settings_.cut > level || settings_.label) return true;
  if (!WaitUntilReady()) return false;
  uncut_ = false;
  return Check(JX_Pos_FeedAndHalfCutPaper(handle_), "cut the paper");
}

bool JobSession::WriteRaw(const void *data, int count) {
  if (!WaitForRoom()) return false;
  int written = JX_Port_Write(handle_, data, count, 60000);
  uncut_ = true;
  return written == count || Check(0, "send the print data");
}

bool JobSession::WriteText(const std::string &text) {
  if (!WaitForRoom()) return false;
  uncut_ = true;
  return Check(JX_Pos_PrintTextInBytes(handle_, text.data(), static_cast<int>(text.size())), "send the text");
}

bool JobSession::Finish() {
  if (stopped_) return false;
  if (!Cut(CutAfter::Job)) return false;
  if (settings_.label && !Check(JX_Label_DisableLabelMode(handle_), "leave label mode")) return false;
  // The drawer opens once the receipt is out: 100 ms pulse, 200 ms rest.
  if (settings_.drawer >= 0 && !Check(JX_Pos_KickOutDrawer(handle_, settings_.drawer, 50, 100), "open the drawer"))
    return false;
  return Confirm();
}

bool JobSession::Confirm() {
  auto last_progress = std::chrono::steady_clock::now();
  unsigned last_printed = 0;
  for (;;) {
    if (Cancelled()) {
      StopCleanly();
      return false;
    }
    if (JX_Pos_QueryPrintResult(handle_, kConfirmSliceMs) == ROLLWISE_PRINT_RESULT_PRINTED) {
      RefreshPrinter(printer_, handle_);
      return true;
    }
    const int code = rollwise_last_error();
    const std::string why = rollwise_last_error_message();
    if (code == ROLLWISE_E_PRINTER_ERROR || code == ROLLWISE_E_OFFLINE) {
      // Paper out, cover open and the like: the printer keeps the data and
      // goes on once they are mended.
      if (!WaitUntilReady()) return false;
      last_progress = std::chrono::steady_clock::now();
      continue;
    }
    if (code == ROLLWISE_E_TIMEOUT && JX_Port_IsConnectionValid(handle_)) {
      unsigned printed = 0;
      JX_Printer_GetPrinterPrintedInfo(handle_, &printed, nullptr);
      if (printed != last_printed) {
        last_printed = printed;
        last_progress = std::chrono::steady_clock::now();
      }
      if (std::chrono::steady_clock::now() - last_progress < kNoProgressLimit) continue;
    }
    if (code == ROLLWISE_E_CLOSED || !JX_Port_IsOpened(handle_)) ShowPrinterUnreachable(printer_);
    return Fail("the printer did not confirm that the job was printed: " + why, PAPPL_JREASON_ABORTED_BY_SYSTEM);
  }
}

void JobSession::StopCleanly() {
  if (stopped_) return;
  stopped_ = true;
  // Nothing more of the job goes out. The printer finishes the commands it
  // already holds (at most the in-flight window and its own buffer: a
  // realtime buffer clear would cut a command in half, and the printer would
  // read what follows as the rest of it), then the paper is cut so that the
  // next job starts on clean paper. The link stays open until that is done.
  if (settings_.label)
    JX_Label_DisableLabelMode(handle_);
  else if (uncut_)
    JX_Pos_FeedAndHalfCutPaper(handle_);
  const bool done = JX_Pos_QueryPrintResult(handle_, kStopWaitMs) == ROLLWISE_PRINT_RESULT_PRINTED;
  papplLogJob(job_, PAPPL_LOGLEVEL_INFO, "Cancelled: the printer finished the rows it held and cut the paper%s.",
              done ? "" : " (not confirmed by the printer)");
}

}  // namespace printer_app
