// PNG and JPEG pictures, decoded with stb_image.
#include "printer_app/filters.h"
#include "printer_app/job_file.h"
#include "printer_app/picture_layout.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#include <memory>

namespace printer_app {
namespace {

// 64 MiB, the most of a picture file read into memory; ReadJobFile refuses a larger file and names
// this limit in MiB.
constexpr size_t kMaxPictureFile = 64u << 20;

}  // namespace

bool PrintImageJob(pappl_job_t *job, pappl_device_t *device, void *) {
  JobOptions options(job, 1);
  JobSession session(job, *options, device);
  const char *format = papplJobGetFormat(job);
  // The kind only labels error messages: any format other than image/png is called JPEG.
  const std::string kind = format && std::string(format) == "image/png" ? "PNG" : "JPEG";
  std::string why;
  auto data = ReadJobFile(papplJobGetFilename(job), kMaxPictureFile, &why);
  if (!data) return session.Fail(why);
  // The file is at most 64 MiB, so its size fits the int that stb_image takes.
  const int size = static_cast<int>(data->size());
  int width = 0, height = 0, channels = 0;
  // The size is read first, so a picture too large is refused before it is decoded.
  if (!stbi_info_from_memory(data->data(), size, &width, &height, &channels))
    return session.Fail("the " + kind + " picture could not be read: " + stbi_failure_reason(),
                        PAPPL_JREASON_DOCUMENT_FORMAT_ERROR);
  // The pixel count is checked before any decoding, so an oversized picture costs no memory for
  // its pixels.
  if (width <= 0 || height <= 0 || static_cast<long>(width) * height > kMaxPicturePixels)
    return session.Fail("the " + kind + " picture is " + std::to_string(width) + " x " + std::to_string(height) +
                            " pixels; pictures up to " + std::to_string(kMaxPicturePixels) + " pixels are printed",
                        PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR);
  // Grey with alpha, then laid over white paper.
  std::unique_ptr<stbi_uc, void (*)(void *)> pixels(
      stbi_load_from_memory(data->data(), size, &width, &height, &channels, 2), stbi_image_free);
  if (!pixels)
    return session.Fail("the " + kind + " picture could not be decoded: " + stbi_failure_reason(),
                        PAPPL_JREASON_DOCUMENT_FORMAT_ERROR);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint8_t> grey(count);
  for (size_t i = 0; i < count; ++i) {
    const unsigned v = pixels.get()[2 * i], a = pixels.get()[2 * i + 1];
    // Composites over white: grey = v·a/255 + (255 − a). A fully transparent pixel (a = 0) becomes
    // 255, white; black at half alpha (v = 0, a = 128) gives 255·127/255 = 127.
    grey[i] = static_cast<uint8_t>((v * a + 255 * (255 - a)) / 255);
  }
  // The decoded buffer is freed here, so only the grey copy is held while the job prints.
  pixels.reset();
  // Each copy counts as one impression.
  papplJobSetImpressions(job, session.settings().copies);
  if (!session.Begin()) return false;
  // Every copy prints the same grey picture; EndCopy cuts when cut-after asks for a cut per copy,
  // and Finish does the job-level cut, opens the drawer and waits for the printer's confirmation.
  for (int copy = 0; copy < session.settings().copies; ++copy)
    if (!PrintPicture(session, grey.data(), width, height) || !session.EndCopy()) return false;
  return session.Finish();
}

}  // namespace printer_app
