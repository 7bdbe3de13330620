// One job on one printer: takes pages as rows of grey dots and sends them
// through the SDK as receipts (bands of raster, blank runs fed, trailing
// blank paper left out, a cut where the job asks) or as labels (one label
// page each), waits while the printer reports an error, and ends with the
// printer's confirmation that everything was printed.
#pragma once

#include "printer_app/job_settings.h"

#include <pappl/pappl.h>
#include <rollwise.h>

#include <cstdint>
#include <string>
#include <vector>

namespace printer_app {

class JobSession {
 public:
  JobSession(pappl_job_t *job, const pappl_pr_options_t &options, pappl_device_t *device);
  JobSession(const JobSession &) = delete;
  JobSession &operator=(const JobSession &) = delete;

  const JobSettings &settings() const { return settings_; }
  JX_HANDLE handle() const { return handle_; }
  pappl_job_t *job() const { return job_; }

  // Each returns false once the job cannot go on (failed or cancelled); the
  // job's message then says why.
  bool Begin();
  bool StartPage();
  // `grey` holds settings().width bytes, 0 black to 255 white.
  bool AddRow(const uint8_t *grey);
  bool EndPage();
  bool EndCopy();
  // Cuts as asked, opens the drawer, and waits for the printer to confirm.
  bool Finish();

  // Bytes of the caller's own, sent unchanged (raw jobs).
  bool WriteRaw(const void *data, int count);
  // Text already cleaned of control characters, as UTF-8 lines.
  bool WriteText(const std::string &text);

  // Records why the job failed and returns false.
  bool Fail(const std::string &message, pappl_jreason_t reason = PAPPL_JREASON_NONE);
  // A command's result: 1 goes on, anything else fails the job with the
  // SDK's reason ("could not <what>: ...").
  bool Check(int result, const char *what);
  // Cuts after a page that went out as text rather than rows.
  bool CutPage() { return !stopped_ && Cut(CutAfter::Page); }
  bool Cancelled() const;
  int rows_on_page() const { return page_rows_; }

 private:
  bool WaitUntilReady();
  bool WaitForRoom();
  // Bytes sent that the printer has not reported printed.
  int64_t Unprinted() const;
  bool FlushBand();
  bool FeedBlank(int rows);
  bool SendLabel();
  bool Cut(CutAfter level);
  bool Confirm();
  void StopCleanly();

  pappl_job_t *job_;
  pappl_printer_t *printer_;
  JX_HANDLE handle_;
  JobSettings settings_;
  std::vector<uint8_t> band_;  // receipt rows waiting to go, or the whole label
  int band_rows_ = 0;
  int pending_blank_ = 0;  // blank rows not sent yet: fed when content follows
  int page_rows_ = 0;
  bool uncut_ = false;     // printed since the last cut
  bool stopped_ = false;   // failed or cancelled: nothing more is sent
  bool waiting_shown_ = false;
  // Where the byte counts stood when the job began: the printer's pushed
  // printed count and this side's written count.
  bool counting_ = false;
  unsigned printed_at_start_ = 0;
  uint64_t written_at_start_ = 0;
};

}  // namespace printer_app
