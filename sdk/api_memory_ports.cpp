// Opening and reading back the memory-buffer, hex-generator and file ports.
#include <memory>

#include "base/last_error.h"
#include "port/memory_ports.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/open_sequence.h"

using namespace rw;

namespace {

// The two buffer ports, each with its kind code.
template <class Port>
constexpr int kBufferKind = 0;
// These specialisations map each buffer port class to its kind code; any other class gets 0.
template <>
constexpr int kBufferKind<VqMemoryIO> = kKindMemory;
template <>
constexpr int kBufferKind<VqHexCmdGeneratorIO> = kKindHexGenerator;

template <class Port>
void *OpenBufferPort(int capacity) {
  // A capacity of 0 or below is refused here, before the open sequence runs.
  if (capacity <= 0) {
    SetLastError(ROLLWISE_E_INVALID_ARGUMENT, "a buffer capacity of %d bytes: it must be above 0", capacity);
    return nullptr;
  }
  auto openPort = [capacity](Handle &h) {
    auto port = std::make_unique<Port>();
    // The capacity is above 0 here, so the unsigned cast keeps its value.
    if (!port->OpenBuffer(static_cast<uint32_t>(capacity))) return false;
    h.port = std::move(port);
    return true;
  };
  // Unlike the file open, this is neither announced nor given a status push mode.
  return RunOpenSequence({.kind = kBufferKind<Port>, .openPort = openPort});
}

// Runs fn(port) when the handle is one of Port's kind; `failure` otherwise.
template <class Port, class R, class Fn>
R WithBufferPort(JX_HANDLE handle, R failure, Fn &&fn) {
  // fn runs only when the handle's kind equals Port's code. The cast result is used without a null
  // check, so the kind code must always match the class that OpenBufferPort stored.
  return WithHandleOfKind(handle, kBufferKind<Port>, failure,
                          [&](Handle &h) { return fn(*dynamic_cast<Port *>(h.Active())); });
}

template <class Port>
int BufferLength(JX_HANDLE handle) {
  // The port's length is returned as an int; a handle of another kind gives 0.
  return WithBufferPort<Port>(handle, 0, [](Port &p) { return static_cast<int>(p.GetLength()); });
}

template <class Port>
int ClearBuffer(JX_HANDLE handle) {
  // Returns 1 after clearing and 0 for a handle of another kind.
  return WithBufferPort<Port>(handle, 0, [](Port &p) {
    p.Clear();
    return 1;
  });
}

}  // namespace

JX_HANDLE JX_Port_OpenMemoryBuffer(int capacity) {
  return Guarded<void *>(nullptr, [&] { return OpenBufferPort<VqMemoryIO>(capacity); });
}

JX_HANDLE JX_Port_OpenHexCmdGenerator(int capacity) {
  return Guarded<void *>(nullptr, [&] { return OpenBufferPort<VqHexCmdGeneratorIO>(capacity); });
}

JX_HANDLE JX_Port_OpenFile(const char *path) {
  return Guarded<void *>(nullptr, [&] {
    // The port step fails whenever Append fails. The full path is kept as the name, without the
    // length cut the other opens apply.
    auto openPort = [path](Handle &h) {
      auto port = std::make_unique<VqFileIO>();
      if (!port->Append(path)) return false;
      h.port = std::move(port);
      h.params.name = path;
      return true;
    };
    // The sequence runs inside AnnouncedOpen, with the label that names the path argument.
    return AnnouncedOpen("the file path", path, [&] { return RunOpenSequence({.kind = kKindFile, .announced = true, .openPort = openPort}); });
  });
}

const unsigned char *JX_Port_GetMemoryBufferDataPointer(JX_HANDLE handle) {
  // The cast gives the failure value a pointer type, so R is deduced to match GetData's result,
  // and a handle of another kind gets null.
  return WithBufferPort<VqMemoryIO>(handle, static_cast<const unsigned char *>(nullptr),
                                    [](VqMemoryIO &p) { return p.GetData(); });
}

int JX_Port_GetMemoryBufferDataLength(JX_HANDLE handle) { return BufferLength<VqMemoryIO>(handle); }

int JX_Port_ClearMemoryBufferData(JX_HANDLE handle) { return ClearBuffer<VqMemoryIO>(handle); }

const char *JX_Port_GetHexCmdGeneratorDataPointer(JX_HANDLE handle) {
  return WithBufferPort<VqHexCmdGeneratorIO>(handle, static_cast<const char *>(nullptr),
                                             [](VqHexCmdGeneratorIO &p) { return p.GetData(); });
}

int JX_Port_GetHexCmdGeneratorDataLength(JX_HANDLE handle) { return BufferLength<VqHexCmdGeneratorIO>(handle); }

int JX_Port_ClearHexCmdGeneratorData(JX_HANDLE handle) { return ClearBuffer<VqHexCmdGeneratorIO>(handle); }

int JX_Port_WriteHexCmdGeneratorString(JX_HANDLE handle, const char *text) {
  // A handle of another kind gives -1 rather than 0, so it cannot be confused with a write of no
  // bytes; text is passed on unchecked.
  return WithBufferPort<VqHexCmdGeneratorIO>(handle, -1, [&](VqHexCmdGeneratorIO &p) { return p.WriteString(text); });
}
