// PDF documents, rendered page by page with poppler: each page one receipt
// (or one label), scaled to the head's width (or fitted in the label).
#include "printer_app/filters.h"
#include "printer_app/job_file.h"
#include "printer_app/picture_layout.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace printer_app {
namespace {

// The largest file ReadJobFile is asked to read: 256 MiB.
constexpr size_t kMaxPdfFile = 256u << 20;
constexpr int kMaxPages = 10000;

// poppler's complaints about a damaged file go to the application's log,
// not to standard error.
void LogPopplerMessage(const std::string &message, void *) {
  papplLog(nullptr, PAPPL_LOGLEVEL_DEBUG, "poppler: %s", message.c_str());
}

// Resolution (dots per inch) that puts the page on the paper: the head's
// width for a receipt, the label for a label.
double RenderDpi(const JobSettings &s, double width_pt, double height_pt) {
  double dpi = s.width * 72.0 / width_pt;
  // For a 400 by 240 dot label and a 200-point square page, the width allows 144 dpi but the
  // length only 86.4, so the smaller keeps the whole page on the label at 240 by 240 dots.
  if (s.label) dpi = std::min(dpi, s.label_height * 72.0 / height_pt);
  return dpi;
}

}  // namespace

bool PrintPdfJob(pappl_job_t *job, pappl_device_t *device, void *) {
  // poppler's message handler is process-wide, so it is installed once, by whichever job runs
  // first.
  static std::once_flag quiet;
  std::call_once(quiet, [] { poppler::set_debug_error_function(LogPopplerMessage, nullptr); });

  std::string why;
  auto data = ReadJobFile(papplJobGetFilename(job), kMaxPdfFile, &why);
  std::unique_ptr<poppler::document> document;
  if (data)
    document.reset(poppler::document::load_from_raw_data(reinterpret_cast<const char *>(data->data()),
                                                         static_cast<int>(data->size())));
  const int pages = document ? document->pages() : 0;
  // The options are made before the page count is checked, so an unreadable or empty document
  // still asks for at least one page.
  JobOptions options(job, static_cast<unsigned>(std::max(pages, 1)));
  // The session exists before any check so that each failure below goes through Fail and is
  // recorded on the job.
  JobSession session(job, *options, device);
  if (!data) return session.Fail(why);
  if (!document) return session.Fail("the document is not a PDF file poppler can read", PAPPL_JREASON_DOCUMENT_FORMAT_ERROR);
  if (document->is_locked())
    return session.Fail("the PDF file is protected by a password", PAPPL_JREASON_DOCUMENT_PASSWORD_ERROR);
  if (pages <= 0 || pages > kMaxPages)
    return session.Fail("the PDF file has " + std::to_string(pages) + " pages; 1 to " + std::to_string(kMaxPages) +
                            " are printed",
                        PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR);
  const JobSettings &s = session.settings();
  // Each copy prints every page: 3 pages and 2 copies make 6 impressions.
  papplJobSetImpressions(job, pages * s.copies);

  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_gray8);
  // Bars and rules stay sharp; only text is smoothed before the dots are made.
  renderer.set_render_hint(poppler::page_renderer::antialiasing, false);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_hinting, true);

  if (!session.Begin()) return false;
  // Copies are collated: the whole document goes out, then EndCopy closes that copy before the
  // next begins.
  for (int copy = 0; copy < s.copies; ++copy) {
    for (int index = 0; index < pages; ++index) {
      std::unique_ptr<poppler::page> page(document->create_page(index));
      if (!page) return session.Fail("page " + std::to_string(index + 1) + " of the PDF file could not be read");
      poppler::rectf box = page->page_rect(poppler::media_box);
      double width_pt = box.width(), height_pt = box.height();
      // A landscape or seascape page is laid out turned a quarter, so its width and height swap
      // before the resolution is chosen.
      if (page->orientation() == poppler::page::landscape || page->orientation() == poppler::page::seascape)
        std::swap(width_pt, height_pt);
      // A side under one point would give a huge resolution, so such a page fails the job.
      if (width_pt < 1 || height_pt < 1)
        return session.Fail("page " + std::to_string(index + 1) + " of the PDF file has no size",
                            PAPPL_JREASON_DOCUMENT_FORMAT_ERROR);
      const double dpi = RenderDpi(s, width_pt, height_pt);
      const double height_dots = height_pt * dpi / 72.0;
      // On a 576-dot head a page 288 by 432 points renders at 144 dpi and 864 dots long; the check
      // comes before rendering so an overlong page is never rasterised.
      if (!s.label && height_dots > kMaxReceiptDots)
        return session.Fail("page " + std::to_string(index + 1) + " would be " +
                                std::to_string(static_cast<long>(height_dots)) + " dots long; a receipt ends at " +
                                std::to_string(kMaxReceiptDots) + " dots (4 m of paper)",
                            PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR);
      poppler::image image = renderer.render_page(page.get(), dpi, dpi);
      if (!image.is_valid() || image.format() != poppler::image::format_gray8)
        return session.Fail("page " + std::to_string(index + 1) + " of the PDF file could not be rendered");
      // poppler's rows may be padded past the width, so each is copied on its own into the tightly
      // packed layout PrintPicture reads.
      const int width = image.width(), height = image.height(), stride = image.bytes_per_row();
      std::vector<uint8_t> grey(static_cast<size_t>(width) * static_cast<size_t>(height));
      for (int y = 0; y < height; ++y)
        std::copy_n(image.const_data() + static_cast<ptrdiff_t>(y) * stride, width,
                    grey.begin() + static_cast<ptrdiff_t>(y) * width);
      // Each page becomes its own receipt or label; PrintPicture resizes only where the rendered
      // size differs from its target.
      if (!PrintPicture(session, grey.data(), width, height)) return false;
    }
    if (!session.EndCopy()) return false;
  }
  return session.Finish();
}

}  // namespace printer_app
