// Opening and reading back the memory-buffer, hex-generator and file ports.
#include <memory>

#include "port/memory_ports.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/open_sequence.h"

using namespace rw;

namespace {

template <class Port>
void *OpenBufferPort(int kind, int capacity) {
  if (capacity <= 0) return nullptr;
  OpenRequest req;
  req.kind = kind;
  req.openPort = [capacity](Handle &h) {
    auto port = std::make_unique<Port>();
    if (!port->OpenBuffer(static_cast<uint32_t>(capacity))) return false;
    h.port = std::move(port);
    return true;
  };
  return RunOpenSequence(req);
}

template <class Port>
Port &PortOf(Handle &h) {
  return *dynamic_cast<Port *>(h.Active());
}

}  // namespace

JX_HANDLE JX_Port_OpenMemoryBuffer(int capacity) {
  return Guarded<void *>(nullptr, [&] { return OpenBufferPort<VqMemoryIO>(kKindMemory, capacity); });
}

JX_HANDLE JX_Port_OpenHexCmdGenerator(int capacity) {
  return Guarded<void *>(nullptr, [&] { return OpenBufferPort<VqHexCmdGeneratorIO>(kKindHexGenerator, capacity); });
}

JX_HANDLE JX_Port_OpenFile(const char *path) {
  return Guarded<void *>(nullptr, [&] {
    void *token = nullptr;
    if (path != nullptr && *path != '\0') {
      OpenRequest req;
      req.kind = kKindFile;
      req.announced = true;
      req.openPort = [path](Handle &h) {
        auto port = std::make_unique<VqFileIO>();
        if (!port->Append(path)) return false;
        h.port = std::move(port);
        h.params.name = path;
        return true;
      };
      token = RunOpenSequence(req);
    }
    return FinishPortOpen(token, path);
  });
}

const unsigned char *JX_Port_GetMemoryBufferDataPointer(JX_HANDLE handle) {
  return WithHandleOfKind(handle, kKindMemory, static_cast<const unsigned char *>(nullptr),
                          [](Handle &h) { return PortOf<VqMemoryIO>(h).GetData(); });
}

int JX_Port_GetMemoryBufferDataLength(JX_HANDLE handle) {
  return WithHandleOfKind(handle, kKindMemory, 0,
                          [](Handle &h) { return static_cast<int>(PortOf<VqMemoryIO>(h).GetLength()); });
}

int JX_Port_ClearMemoryBufferData(JX_HANDLE handle) {
  return WithHandleOfKind(handle, kKindMemory, 0, [](Handle &h) {
    PortOf<VqMemoryIO>(h).Clear();
    return 1;
  });
}

const char *JX_Port_GetHexCmdGeneratorDataPointer(JX_HANDLE handle) {
  return WithHandleOfKind(handle, kKindHexGenerator, static_cast<const char *>(nullptr),
                          [](Handle &h) { return PortOf<VqHexCmdGeneratorIO>(h).GetData(); });
}

int JX_Port_GetHexCmdGeneratorDataLength(JX_HANDLE handle) {
  return WithHandleOfKind(handle, kKindHexGenerator, 0,
                          [](Handle &h) { return static_cast<int>(PortOf<VqHexCmdGeneratorIO>(h).GetLength()); });
}

int JX_Port_ClearHexCmdGeneratorData(JX_HANDLE handle) {
  return WithHandleOfKind(handle, kKindHexGenerator, 0, [](Handle &h) {
    PortOf<VqHexCmdGeneratorIO>(h).Clear();
    return 1;
  });
}

int JX_Port_WriteHexCmdGeneratorString(JX_HANDLE handle, const char *text) {
  return WithHandleOfKind(handle, kKindHexGenerator, -1,
                          [&](Handle &h) { return PortOf<VqHexCmdGeneratorIO>(h).WriteString(text); });
}
