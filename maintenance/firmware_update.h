// The long maintenance operations: program update and flash read in rounds
// with progress reports, and stopping a starting printer in its boot loader.
#pragma once

#include <cstdint>
#include <vector>

#include "rollwise.h"
#include "sdk/handle.h"

namespace rw {

struct Progress {
  const int *cancel = nullptr;
  JX_ProtoProgressCallback callback = nullptr;
  void *priv = nullptr;

  bool Canceled() const { return cancel != nullptr && *cancel != 0; }
  void Report(const char *stage, const char *text) const {
    if (callback) callback(stage, text, priv);
  }
  void Report(const char *stage, uint32_t done, uint32_t total) const;
};

// The progress text of `done` of `total`, as in "25.60%".
void FormatPercent(uint32_t done, uint32_t total, char (&text)[24]);

bool UpdateProgram(Handle &h, const uint8_t *program, uint32_t length, const Progress &progress);
// Fills `out` with exactly `length` bytes on success.
bool ReadFlash(Handle &h, uint32_t address, uint32_t length, const Progress &progress, std::vector<uint8_t> *out);
bool StopAtBoot(Handle &h);

}  // namespace rw
