// Temporary folders of the test or benchmark's own, so that two runs at
// once (two builds, ctest -j, a benchmark beside the suite) never write to
// the same file, and nothing is left behind.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace rwtest {

// A new folder under $TEST_TMPDIR (else the system's temporary folder),
// made by mkdtemp and removed with everything in it when the object goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string &prefix = "rollwise") {
    const char *base = std::getenv("TEST_TMPDIR");
    std::filesystem::path root = base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
    std::string name = (root / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed under " + root.string());
    path_ = name;
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  const std::filesystem::path &path() const { return path_; }
  // A path inside the folder.
  std::string operator/(const std::string &name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// This process's folder, made at first use and removed when the process
// ends. Each test of a suite runs as a process of its own, so names inside
// it need only differ within one test.
inline const TempFolder &ProcessTempFolder() {
  static const TempFolder folder("rollwise-test");
  return folder;
}

// The same as a string ending in '/', in place of testing::TempDir().
inline std::string ProcessTempDir() { return ProcessTempFolder().path().string() + "/"; }

}  // namespace rwtest
