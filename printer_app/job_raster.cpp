/*
 * Implements PAPPL's driver callbacks for raw and raster jobs on top of JobSession. A raw job
 * copies the document file to the printer in 16 KiB writes and checks for a cancel before each
 * write. A raster job lives in a RasterJob kept in a map keyed by printer between callbacks.
 * Start-job creates the RasterJob and begins the session. Start-page checks the page header and
 * sets up RasterRows. Each line is converted and handed to the session, end-page flushes the page,
 * and end-job removes the entry, cuts at copy level and finishes.
 */
#include "printer_app/job_raster.h"

#include "printer_app/job_session.h"
#include "printer_app/raster_rows.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace printer_app {
namespace {

struct RasterJob {
  RasterJob(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device)
      : job(job), session(job, *options, device) {}
  pappl_job_t *job;
  JobSession session;
  RasterRows rows;
};

// One job prints at a time on a printer; a job that ended without its end
// callback leaves its entry to be replaced by the printer's next job.
std::mutex jobs_mutex;
std::map<pappl_printer_t *, std::unique_ptr<RasterJob>> jobs;

RasterJob *Find(pappl_job_t *job) {
  std::lock_guard lock(jobs_mutex);
  auto it = jobs.find(papplJobGetPrinter(job));
  // An entry left by an earlier job on the same printer does not match, so the callbacks of a job
  // that has no entry of its own return false.
  return it != jobs.end() && it->second->job == job ? it->second.get() : nullptr;
}

}  // namespace

bool PrintRawFile(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device) {
  JobSession session(job, *options, device);
  if (!session.Begin()) return false;
  std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(papplJobGetFilename(job), "rb"), std::fclose);
  if (!file) return session.Fail("could not read the job's file");
  char buffer[16384];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    if (session.Cancelled() || !session.WriteRaw(buffer, static_cast<int>(count))) return false;
  }
  // Raw data counts as a single impression, whatever it holds.
  papplJobSetImpressionsCompleted(job, 1);
  return session.Finish();
}

bool RasterStartJob(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *device) {
  auto raster = std::make_unique<RasterJob>(job, options, device);
  RasterJob *started = raster.get();
  {
    std::lock_guard lock(jobs_mutex);
    // Assigning here destroys any stale entry left for this printer by a job that never reached
    // its end callback.
    jobs[papplJobGetPrinter(job)] = std::move(raster);
  }
  // Begin waits for the first status, records the printed and written counters, waits until the
  // printer is ready, resets it and switches to label mode for label printers.
  return started->session.Begin();
}

bool RasterStartPage(pappl_job_t *job, pappl_pr_options_t *options, pappl_device_t *, unsigned page) {
  RasterJob *raster = Find(job);
  if (!raster) return false;
  // Grey pages come with the client's own header, so a page that is no
  // receipt is refused before anything of it prints.
  const auto &header = options->header;
  if (header.cupsHeight > static_cast<unsigned>(kMaxReceiptDots))
    return raster->session.Fail("raster page " + std::to_string(page) + " is " + std::to_string(header.cupsHeight) +
                                    " dots long; a page ends at " + std::to_string(kMaxReceiptDots) +
                                    " dots (4 m of paper)",
                                PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR);
  RasterLayout layout;
  layout.width = header.cupsWidth;
  layout.bits_per_pixel = header.cupsBitsPerPixel;
  // Device black counts up to black; grey and white spaces count up to white.
  layout.black_is_high = header.cupsColorSpace == CUPS_CSPACE_K;
  std::string why;
  // RasterRows learns the page's packing and the printer's width in dots; a layout it cannot
  // convert fails the job as a format error.
  if (!raster->rows.Start(layout, raster->session.settings().width, &why))
    return raster->session.Fail(why, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR);
  return raster->session.StartPage();
}

bool RasterWriteLine(pappl_job_t *job, pappl_pr_options_t *, pappl_device_t *, unsigned,
                     const unsigned char *line) {
  RasterJob *raster = Find(job);
  // Each client line is converted to grey rows of the printer's width before the session buffers
  // it.
  return raster && raster->session.AddRow(raster->rows.Convert(line));
}

bool RasterEndPage(pappl_job_t *job, pappl_pr_options_t *, pappl_device_t *, unsigned) {
  RasterJob *raster = Find(job);
  return raster && raster->session.EndPage();
}

bool RasterEndJob(pappl_job_t *job, pappl_pr_options_t *, pappl_device_t *) {
  std::unique_ptr<RasterJob> raster;
  {
    std::lock_guard lock(jobs_mutex);
    auto it = jobs.find(papplJobGetPrinter(job));
    // No entry, or another job's entry, means this job has nothing to end.
    if (it == jobs.end() || it->second->job != job) return false;
    raster = std::move(it->second);
    jobs.erase(it);
  }
  // The entry is taken out of the map under the lock, so the copy cut and Finish, which waits for
  // the printer's confirmation, run without holding the mutex.
  return raster->session.EndCopy() && raster->session.Finish();
}

}  // namespace printer_app
