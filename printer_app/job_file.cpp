/*
 * Reads a job's document into memory in 64 KiB chunks and stops as soon as the total would pass
 * the caller's limit, so an oversized file is refused before it is read whole. Each failure
 * returns nullopt with the reason written to `why`.
 */
#include "printer_app/job_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace printer_app {

std::optional<std::vector<uint8_t>> ReadJobFile(const char *path, size_t limit, std::string *why) {
  std::unique_ptr<FILE, int (*)(FILE *)> file(path ? std::fopen(path, "rb") : nullptr, std::fclose);
  if (!file) {
    *why = std::string("could not open the job's document: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t count;
  while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    if (data.size() + count > limit) {
      *why = "the document is larger than " + std::to_string(limit >> 20) + " MiB";
      return std::nullopt;
    }
    data.insert(data.end(), buffer, buffer + count);
  }
  if (std::ferror(file.get())) {
    *why = "could not read the job's document";
    return std::nullopt;
  }
  return data;
}

}  // namespace printer_app
