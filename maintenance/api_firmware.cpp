// The exported long maintenance operations.
#include <cstring>
#include <memory>

#include "base/last_error.h"
#include "maintenance/firmware_update.h"
#include "port/system_files.h"
#include "rollwise.h"
#include "sdk/call_frame.h"

using namespace rw;

namespace {

// 256 << 20 is 268,435,456 bytes, the 256 MiB that the refusal message names, and it keeps the
// size within int for the later cast.
constexpr long long kProgramFileLimit = 256ll << 20;

// The whole regular file, or nothing (and why) when it is missing, empty,
// too large or cannot be read completely.
std::vector<uint8_t> ReadProgramFile(const char *path) {
  if (path == nullptr || *path == '\0') {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the program file path is %s", path ? "empty" : "null");
    return {};
  }
  // An empty vector is the only failure signal, so every outcome other than a read records a
  // reason and falls through to the empty return; why points into file, which lives through each
  // use.
  WholeFile file = ReadWholeFile(path, kProgramFileLimit);
  const char *why = file.reason.c_str();
  switch (file.outcome) {
    case WholeFile::kRead: return std::move(file.bytes);
    case WholeFile::kCannotOpen:
      SetLastError(ROLLWISE_E_IO, "cannot open the program file %s: %s", path, why);
      break;
    case WholeFile::kCannotExamine:
      SetLastError(ROLLWISE_E_IO, "cannot examine the program file %s: %s", path, why);
      break;
    case WholeFile::kNotRegular:
    case WholeFile::kEmpty:
    case WholeFile::kTooLarge:
      SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the program file %s is %s", path,
                   file.outcome == WholeFile::kNotRegular ? "not a regular file"
                   : file.outcome == WholeFile::kEmpty    ? "empty"
                                                          : "larger than 256 MiB");
      break;
    case WholeFile::kShortRead:
      SetLastError(ROLLWISE_E_IO, "the program file %s could not be read whole: %s", path, why);
      break;
  }
  return {};
}

// The buffer of `length` bytes is missing or the length negative: its
// reason, and true.
bool BadBuffer(const void *buffer, int length) {
  // A null buffer passes only with a length of 0, and a length that is not negative is what lets
  // the later casts to uint32_t keep its value.
  if (length >= 0 && (buffer != nullptr || length == 0)) return false;
  if (length < 0)
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the length %d is negative", length);
  else
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "the buffer is null for a length of %d bytes", length);
  return true;
}

}  // namespace

int JX_Proto_StopAtBootBySenda(JX_HANDLE handle) {
  // The export answers 1 or 0, and it passes 0 to WithHandle, the same value it uses for failure.
  return WithHandle(handle, 0, [](Handle &h) { return StopAtBoot(h) ? 1 : 0; });
}

int JX_Proto_ReadFlash(JX_HANDLE handle, unsigned int address, void *buffer, int length, const int *cancel,
                       JX_ProtoProgressCallback progress, void *priv) {
  return WithHandle(handle, 0, [&](Handle &h) {
    if (BadBuffer(buffer, length)) return 0;
    std::vector<uint8_t> data;
    // The length cannot be negative by now, so the cast keeps it, and a failed read leaves the
    // caller's buffer untouched.
    if (!ReadFlash(h, address, static_cast<uint32_t>(length), Progress{cancel, progress, priv}, &data)) return 0;
    // Skipping an empty result avoids handing memcpy the null data() that an empty vector may
    // have.
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return 1;
  });
}

int JX_Proto_UpdateProgramFromData(JX_HANDLE handle, const void *program, int length, const int *cancel,
                                   JX_ProtoProgressCallback progress, void *priv) {
  return WithHandle(handle, 0, [&](Handle &h) {
    if (BadBuffer(program, length)) return 0;
    return UpdateProgram(h, static_cast<const uint8_t *>(program), static_cast<uint32_t>(length),
                         Progress{cancel, progress, priv})
               ? 1
               : 0;
  });
}

int JX_Proto_UpdateProgramFromFile(JX_HANDLE handle, const char *path, const int *cancel,
                                   JX_ProtoProgressCallback progress, void *priv) {
  return Guarded(0, [&] {
    std::vector<uint8_t> program = ReadProgramFile(path);
    // An empty result already carries its reason from ReadProgramFile, an empty file included, so
    // nothing more is recorded here.
    if (program.empty()) return 0;
    // The file-based update goes through the buffer export, so the same length checks and progress
    // reporting apply.
    return JX_Proto_UpdateProgramFromData(handle, program.data(), static_cast<int>(program.size()), cancel, progress,
                                          priv);
  });
}
