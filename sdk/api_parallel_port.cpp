// The exported parallel printer open.
#include <memory>
#include <string>

#include "base/guarded.h"
#include "port/platform_ports.h"
#include "rollwise.h"
#include "sdk/open_failure.h"
#include "sdk/open_sequence.h"

using namespace rw;

namespace {

// A null or empty name is refused before the open sequence runs.
void *OpenLptHandle(const char *name) {
  if (name == nullptr || *name == '\0') {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "no parallel port name given");
    return nullptr;
  }
  std::string why;
  // Tells RecordPortOpenFailure whether the device itself failed to open or a later step of the
  // sequence failed. why holds OpenLptDevice's own failure text.
  bool portOpened = false;
  auto openPort = [&](Handle &h) {
    DeviceOpen opened = OpenLptDevice(name);
    if (!opened.port) {
      why = opened.failure;
      return false;
    }
    h.port = std::move(opened.port);
    h.params.name = std::string(name).substr(0, PortParameters::kTextChars);
    portOpened = true;
    return true;
  };
  void *token = RunOpenSequence({.kind = kKindParallel, .announced = true, .openPort = openPort});
  // The failure is recorded only when the sequence returns no token.
  if (token == nullptr) RecordPortOpenFailure(portOpened, "parallel printer", name, why);
  return token;
}

}  // namespace

JX_HANDLE JX_Port_OpenLpt(const char *name) {
  // FinishPortOpen also receives the null from a missing name.
  return Guarded<void *>(nullptr, [&] { return FinishPortOpen(OpenLptHandle(name), name); });
}
