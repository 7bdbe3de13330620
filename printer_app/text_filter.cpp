// Plain text printed with the printer's own fonts in UTF-8: fast and crisp.
#include "printer_app/filters.h"
#include "printer_app/job_file.h"
#include "printer_app/job_session.h"
#include "printer_app/text_clean.h"

namespace printer_app {
namespace {

constexpr size_t kMaxTextFile = 16u << 20;
// Text goes out in pieces of about this many bytes, whole lines each, so
// that a cancel or a printer error is noticed between them.
constexpr size_t kPiece = 4096;

bool PrintPage(JobSession &session, const std::string &page) {
  for (size_t start = 0; start < page.size();) {
    size_t end = start + kPiece < page.size() ? page.rfind('\n', start + kPiece) : page.size() - 1;
    if (end == std::string::npos || end < start) end = page.find('\n', start);
    if (!session.WriteText(page.substr(start, end + 1 - start))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool PrintTextJob(pappl_job_t *job, pappl_device_t *device, void *) {
  std::string why;
  auto data = ReadJobFile(papplJobGetFilename(job), kMaxTextFile, &why);
  std::vector<std::string> pages =
      data ? CleanTextPages(std::string_view(reinterpret_cast<const char *>(data->data()), data->size()))
           : std::vector<std::string>{};
  JobOptions options(job, static_cast<unsigned>(std::max<size_t>(pages.size(), 1)));
  JobSession session(job, *options, device);
  if (!data) return session.Fail(why);
  const JobSettings &s = session.settings();
  papplJobSetImpressions(job, static_cast<int>(pages.size()) * s.copies);
  if (!session.Begin()) return false;
  if (!session.Check(JX_Pos_SetMultiByteEncoding(session.handle(), ROLLWISE_ENCODING_UTF8), "choose UTF-8 text") ||
      !session.Check(JX_Pos_SetMultiByteMode(session.handle()), "switch to multi-byte text"))
    return false;
  for (int copy = 0; copy < s.copies; ++copy) {
    for (const std::string &page : pages) {
      if (!PrintPage(session, page)) return false;
      papplJobSetImpressionsCompleted(job, 1);
      if (!session.CutPage()) return false;
    }
    if (!session.EndCopy()) return false;
  }
  return session.Finish();
}

}  // namespace printer_app
