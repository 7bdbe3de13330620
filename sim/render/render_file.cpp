/*
 * Renders one print-stream file. It creates the output directory when one is set, reads the file
 * in 64 KiB chunks into a PrintEngine, and flushes the engine at the end so the last receipt and
 * any truncated command are reported. It returns false with a reason on failure.
 */
#include "sim/render/render_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace rwsim {

bool RenderFile(const std::string &path, const EngineOptions &options,
                const std::function<void(const std::string &)> &onJob, std::string *error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!options.outDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.outDir, ec);
    if (ec) return fail(options.outDir + ": " + ec.message());
  }
  std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return fail(path + ": " + std::strerror(errno));

  PrintEngine engine(options, onJob);
  std::vector<uint8_t> chunk(64 * 1024);
  size_t got;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), file.get())) > 0) engine.Feed(chunk.data(), got);
  // The read error is noted before Flush, so jobs from the bytes already read are still handed out
  // before the failure is returned.
  const bool readError = std::ferror(file.get()) != 0;
  engine.Flush();
  if (readError) return fail(path + ": read error");
  return true;
}

}  // namespace rwsim
