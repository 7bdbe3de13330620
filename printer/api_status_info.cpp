// The getters of what the printer reported in its status packets, and of
// the firmware text from its communication-test reply.
#include <algorithm>
#include <cstring>

#include "base/last_error.h"
#include "rollwise.h"
#include "sdk/call_frame.h"

using namespace rw;

namespace {
// Copies out of the status record under its lock.
template <class Fn>
int WithStatus(JX_HANDLE handle, Fn &&fn) {
  // The status lock is held for the whole of fn, so every field one getter copies comes from the
  // same status update and none can change halfway through.
  return WithHandle(handle, 0, [&](Handle &h) {
    std::lock_guard lock(h.statusLock);
    return fn(h.status);
  });
}
template <class T, class V>
void Put(T *out, V value) {
  if (out) *out = static_cast<T>(value);
}
}  // namespace

int JX_Printer_GetPrinterStatusInfo(JX_HANDLE handle, uint64_t *error_status, uint64_t *info_status,
                                    uint64_t *time_ms) {
  return WithStatus(handle, [&](const StatusRecord &s) {
    Put(error_status, s.errorStatus);
    Put(info_status, s.infoStatus);
    Put(time_ms, s.statusTime);
    return 1;
  });
}

int JX_Printer_GetPrinterPrintedInfo(JX_HANDLE handle, unsigned int *printed, uint64_t *time_ms) {
  return WithStatus(handle, [&](const StatusRecord &s) {
    Put(printed, s.printedCounter);
    Put(time_ms, s.printedTime);
    return 1;
  });
}

int JX_Printer_GetPrinterReceivedInfo(JX_HANDLE handle, unsigned int *received, uint64_t *time_ms) {
  return WithStatus(handle, [&](const StatusRecord &s) {
    Put(received, s.receivedCounter);
    Put(time_ms, s.receivedTime);
    return 1;
  });
}

int JX_Printer_GetPrinterResolutionInfo(JX_HANDLE handle, int *first, int *second, int *third) {
  return WithStatus(handle, [&](const StatusRecord &s) {
    Put(first, s.resolution[0]);
    Put(second, s.resolution[1]);
    Put(third, s.resolution[2]);
    return 1;
  });
}

int JX_Printer_GetPrinterLabelPositionAdjustmentInfo(JX_HANDLE handle, double *a, double *b, uint64_t *time_ms) {
  return WithStatus(handle, [&](const StatusRecord &s) {
    // The third resolution value is the dots per unit; without it the dot
    // counts cannot be converted.
    const int third = s.resolution[2];
    if (third == 0) {
      SetLastError(ROLLWISE_E_NOT_SUPPORTED,
                   "the printer has not reported its resolution (no type 1 status packet), so the adjustment's unit "
                   "is unknown");
      return 0;
    }
    // This divides out the same third resolution value that the setter multiplies in, so stored
    // dot counts come back in the caller's unit. With third 8 and labelAdjustA 20, a is 2.5.
    Put(a, static_cast<double>(s.labelAdjustA) / third);
    Put(b, static_cast<double>(s.labelAdjustB) / third);
    Put(time_ms, s.adjustmentTime);
    return 1;
  });
}

int JX_Printer_GetPrinterFirmwareVersion(JX_HANDLE handle, char *buffer, int size, int *required) {
  return WithHandle(handle, 0, [&](Handle &h) {
    const std::string text = h.firmware.Get();
    // required is set even when no buffer is given, so a caller can ask for the size first. With a
    // 5-character text, size 4 copies 3 characters plus the terminator and reports 6. A null
    // buffer or a size of 0 or less writes nothing, and the call still returns 1.
    Put(required, text.size() + 1);
    if (buffer != nullptr && size > 0) {
      const size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = '\0';
    }
    return 1;
  });
}
