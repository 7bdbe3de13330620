// Reads a file that the tool sends to a printer: whole, into memory, and
// only when it is a regular file of sensible size, so that a directory, a
// FIFO or a device given as a firmware path is refused instead of blocking
// or filling memory.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

struct FileBytes {
  QByteArray bytes;
  QString error;  // why nothing was read; empty on success
  bool ok() const { return error.isEmpty(); }
};

// The library takes programs of at most 256 MiB; nothing larger is read.
constexpr int64_t kLargestToolFile = int64_t{256} << 20;

// The whole file, or an error saying why not ("is a directory", "is empty",
// the system's reason for an open that failed, ...).
FileBytes ReadWholeFile(const QString &path, int64_t limit = kLargestToolFile);
