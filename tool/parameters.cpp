/*
 * Helpers for the fixed-size text fields of the request records, and registration of those records
 * with Qt's meta-type system. Text is copied in and out of char arrays without ever reading or
 * writing past their size.
 */
#include "tool/parameters.h"

#include <cstring>

void SetText(char *field, size_t size, const QByteArray &text) {
  if (field == nullptr || size == 0) return;
  // One byte is kept for the terminator. With "aé" (61 C3 A9) and a size of 3, n starts at 2,
  // lands on the continuation byte A9 and backs off to 1, so only "a" is copied.
  size_t n = std::min<size_t>(static_cast<size_t>(text.size()), size - 1);
  // Back off over continuation bytes so the cut lands before a lead byte.
  if (n < static_cast<size_t>(text.size())) {
    while (n > 0 && (static_cast<uint8_t>(text[static_cast<int>(n)]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(field, text.constData(), n);
  // The rest of the field is zeroed, so the text is terminated and no earlier contents remain
  // after it.
  std::memset(field + n, 0, size - n);
}

QByteArray TextOf(const char *field, size_t size) {
  // strnlen stops at the field's end, so a field with no terminator is read as exactly `size`
  // bytes.
  return field == nullptr ? QByteArray() : QByteArray(field, static_cast<int>(strnlen(field, size)));
}

VqIOPortConfiguration EmptyPortConfiguration() {
  VqIOPortConfiguration c;
  std::memset(&c, 0, sizeof c);
  return c;
}

void RegisterParameterTypes() {
  qRegisterMetaType<VqIOPortConfiguration>("VqIOPortConfiguration");
  qRegisterMetaType<VqProtoParameters>("VqProtoParameters");
  qRegisterMetaType<VqReadFlashParameters>("VqReadFlashParameters");
  qRegisterMetaType<VqWriteFlashParameters>("VqWriteFlashParameters");
  qRegisterMetaType<VqDownloadBootParameters>("VqDownloadBootParameters");
  qRegisterMetaType<VqUpdateProgramParameters>("VqUpdateProgramParameters");
  qRegisterMetaType<QList<VqWriteFlashParameters>>("QList<VqWriteFlashParameters>");
  qRegisterMetaType<size_t>("size_t");
}
