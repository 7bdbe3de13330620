// The Bluetooth SPP, Bluetooth LE and Wi-Fi Direct entry points. None of
// these transports exists on this system: the opens go through the open
// sequence, whose port step fails, so each returns null with one
// open-failed event; the searches and the Wi-Fi Direct calls do nothing.
#include <memory>
#include <string>

#include "base/guarded.h"
#include "port/bluetooth_io.h"
#include "rollwise.h"
#include "sdk/call_frame.h"
#include "sdk/open_sequence.h"

using namespace rw;

namespace {

// With a non-empty address this runs the open sequence, whose port step opens a Port at that
// address. A null or empty address skips the sequence. Whenever no token results,
// ROLLWISE_E_NOT_SUPPORTED is recorded with the transport's name, and FinishPortOpen receives the
// token or null either way.
template <class Port>
JX_HANDLE OpenBluetooth(const char *address, int statusPushMode, int kind, const char *what) {
  return Guarded<void *>(nullptr, [&] {
    auto openPort = [&](Handle &h) {
      auto port = std::make_unique<Port>();
      if (!port->OpenDefault(address)) return false;
      h.port = std::move(port);
      // The kept name is cut to PortParameters::kTextChars characters.
      h.params.name = std::string(address).substr(0, PortParameters::kTextChars);
      return true;
    };
    // This is checked first because a null address cannot be turned into a std::string.
    const bool named = address != nullptr && *address != '\0';
    void *token = named ? RunOpenSequence({.kind = kind, .statusPushMode = statusPushMode, .announced = true,
                                           .openPort = openPort})
                        : nullptr;
    if (token == nullptr)
      SetLastError(ROLLWISE_E_NOT_SUPPORTED, "%s printers cannot be opened on this system (address \"%s\")", what,
                   named ? address : "");
    return FinishPortOpen(token, address);
  });
}

// Each search and Wi-Fi Direct call returns 0 and records ROLLWISE_E_NOT_SUPPORTED in its own
// words.
int Unavailable(const char *what) {
  return Guarded(0, [&] {
    SetLastError(ROLLWISE_E_NOT_SUPPORTED, "%s is not available on this system", what);
    return 0;
  });
}

// Runs fn on the BLE protocol V2 port of a handle of that kind.
template <class Fn>
int WithProtoV2(JX_HANDLE handle, Fn &&fn) {
  // Only a handle of kind kKindBleV2 gets this far. If its active port is not a VqBleProtoV2IO,
  // the cast yields null and 0 is returned without calling fn.
  return WithHandleOfKind(handle, kKindBleV2, 0, [&](Handle &h) {
    auto *port = dynamic_cast<VqBleProtoV2IO *>(h.Active());
    return port ? fn(*port) : 0;
  });
}

}  // namespace

// The five opens differ only in port class, kind code and the name used in the error text.
JX_HANDLE JX_Port_OpenBtSpp(const char *address, int status_push_mode) {
  return OpenBluetooth<VqBtSppBaseIO>(address, status_push_mode, kKindBtSpp, "Bluetooth SPP");
}

JX_HANDLE JX_Port_OpenBtBle(const char *address, int status_push_mode) {
  return OpenBluetooth<VqBleBaseIO>(address, status_push_mode, kKindBle, "Bluetooth LE");
}

JX_HANDLE JX_Port_OpenBtBleProtoV2(const char *address, int status_push_mode) {
  return OpenBluetooth<VqBleProtoV2IO>(address, status_push_mode, kKindBleV2, "Bluetooth LE (protocol V2)");
}

JX_HANDLE JX_Port_OpenBtBleProtoV3(const char *address, int status_push_mode) {
  return OpenBluetooth<VqBleProtoV3IO>(address, status_push_mode, kKindBleV3, "Bluetooth LE (protocol V3)");
}

JX_HANDLE JX_Port_OpenBtBleProtoVA(const char *address, int status_push_mode) {
  return OpenBluetooth<VqBleProtoVAIO>(address, status_push_mode, kKindBleVA, "Bluetooth LE (protocol VA)");
}

int JX_Port_EnumBtDevice(void) { return Unavailable("the Bluetooth device search"); }
int JX_Port_EnumBleDevice(void) { return Unavailable("the Bluetooth LE device search"); }
int JX_Port_EnumWiFiP2PDevice(void) { return Unavailable("the Wi-Fi Direct device search"); }
int JX_Port_WiFiP2P_Connect(void) { return Unavailable("Wi-Fi Direct"); }
int JX_Port_WiFiP2P_IsConnected(void) { return Unavailable("Wi-Fi Direct"); }
int JX_Port_WiFiP2P_Disconnect(void) { return Unavailable("Wi-Fi Direct"); }

// Returns 1 after clearing and 0 for a handle of any other kind.
int JX_Port_ClearBtBleProtoV2PacketSendTimesList(JX_HANDLE handle) {
  return WithProtoV2(handle, [](VqBleProtoV2IO &port) {
    port.ClearPacketSendTimesList();
    return 1;
  });
}

int JX_Port_GetBtBleProtoV2PacketSendTimesListLength(JX_HANDLE handle) {
  // An empty list and a handle of the wrong kind both read as 0.
  return WithProtoV2(handle, [](VqBleProtoV2IO &port) { return port.GetPacketSendTimesListLength(); });
}

int JX_Port_GetBtBleProtoV2PacketSendTimesListValue(JX_HANDLE handle, int index, int which) {
  // index and which go to the port unchecked here.
  return WithProtoV2(handle, [&](VqBleProtoV2IO &port) { return port.GetPacketSendTimesListValue(index, which); });
}
