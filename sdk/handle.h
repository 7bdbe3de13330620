// One open printer connection: its port, the receive path's state (ring,
// status record, maintenance packet framing) and the slots where the layers
// above keep their own state for it. Callers only ever see an opaque token
// for it (sdk/registry.h).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/event_count.h"
#include "codec/packet_stream_codec.h"
#include "port/io.h"
#include "rollwise.h"
#include "sdk/layer_slot.h"
#include "sdk/pending_events.h"
#include "sdk/status_record.h"

namespace rw {

// Port kind codes, as callers see them (JX_Port_GetPortType).
enum PortKind : int {
  kKindSerial = ROLLWISE_PORT_KIND_SERIAL,
  kKindTcp = ROLLWISE_PORT_KIND_TCP,
  kKindUsb = ROLLWISE_PORT_KIND_USB,
  kKindParallel = ROLLWISE_PORT_KIND_PARALLEL,
  kKindUdp = ROLLWISE_PORT_KIND_UDP,
  kKindFile = ROLLWISE_PORT_KIND_FILE,
  kKindMemory = ROLLWISE_PORT_KIND_MEMORY,
  kKindBtSpp = ROLLWISE_PORT_KIND_BT_SPP,
  kKindBle = ROLLWISE_PORT_KIND_BLE,
  kKindBleV2 = ROLLWISE_PORT_KIND_BLE_V2,
  kKindBleV3 = ROLLWISE_PORT_KIND_BLE_V3,
  kKindBleVA = ROLLWISE_PORT_KIND_BLE_VA,
  kKindHexGenerator = ROLLWISE_PORT_KIND_HEX_GENERATOR,
};

// The handle's receive ring: every received byte that is not part of a
// status packet waits here for JX_Port_Read and the status queries. Its
// waits sleep on the handle's event count, which every append bumps.
class HandleRing {
 public:
  static constexpr uint32_t kCapacity = 16384;
  explicit HandleRing(EventCount &activity);
  // Appends what fits; a byte that finds the ring full is dropped. Wakes
  // nobody: the received handler bumps the handle's event count once a
  // whole chunk is in, so a waiter looks once, not once per run.
  void Append(const uint8_t *bytes, int count);
  // Takes up to `count` bytes, stopping after `stop` when given; waits up to
  // `timeoutMs` while `stillOpen()` holds. Always looks at least once.
  template <class StillOpen>
  int Take(uint8_t *out, int count, unsigned timeoutMs, int stop, StillOpen stillOpen);
  int Available();
  void Clear();

 private:
  int TakeLocked(uint8_t *out, int count, int stop, bool *stopped);
  EventCount &activity_;
  std::unique_ptr<uint8_t[]> data_;
  uint32_t read_ = 0, write_ = 0;
  std::mutex mutex_;
};

// Where a handle's completed maintenance packets go: the maintenance layer
// installs one on each handle it uses. Called on the port's worker thread.
class PacketListener {
 public:
  // The handle's event count is bumped after the chunk that held the
  // packet, so the listener need not wake anyone itself.
  virtual void OnPacket(const StreamPacket &packet) = 0;

 protected:
  ~PacketListener() = default;
};

// What the printer last said its firmware is: the text of its latest reply
// to a communication test (the status push handshake sends one).
class FirmwareText {
 public:
  static constexpr size_t kLimit = 255;
  void Set(const StreamPacket &reply);
  std::string Get() const;

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

struct PortParameters {
  // What a text parameter keeps of the caller's text.
  static constexpr size_t kTextChars = 299;
  std::string comName;
  int baudRate = 0, dataBits = 0, parity = 0, stopBits = 0, flowControl = 0;
  std::string tcpAddress, udpAddress;
  uint16_t tcpPort = 0, udpPort = 0;
  std::string name;  // USB, parallel, file and Bluetooth names
};

class Handle {
 public:
  Handle();
  ~Handle();
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;

  // The opaque value callers hold; set when the handle is registered.
  void *token = nullptr;
  // The open's own reference is dropped once, by whichever of JX_Port_Close
  // and the automatic close gets there first.
  std::atomic<bool> openReferenceDropped{false};
  // The open notification and closed event still owed to callers.
  std::shared_ptr<PendingEvents> pending = std::make_shared<PendingEvents>();

  // The opened transport.
  std::unique_ptr<VqIO> port;
  int kind = 0;
  PortParameters params;
  // The write time-out of the printer commands sent through this handle
  // (JX_Port_SetDefaultWriteTimeout); settings packages keep their own.
  static constexpr unsigned kCommandWriteTimeoutMs = 3600000;
  std::atomic<unsigned> commandWriteTimeoutMs{kCommandWriteTimeoutMs};

  // Every wait on this handle sleeps here: the ring's and the status
  // queries' for bytes, the handshake's for its answer, the maintenance
  // layer's for its replies. Received bytes, status packets, maintenance
  // packets, the exit-query and work flags and every change of the port's
  // state (closing above all) bump it, so a wait ends as soon as what it
  // waits for may have changed.
  EventCount activity;

  StatusRecord status;
  std::mutex statusLock;
  StatusPacketParser statusParser;  // touched only by the received handler
  int statusPushMode = 0;

  HandleRing ring{activity};
  // Every received byte, status bytes included, is framed into maintenance
  // packets here (touched only by the received handler); the packets go to
  // the listener, when one is installed, and a communication test's reply
  // to the firmware text. Datagram ports turn the checks off.
  PacketReceiver packets;
  FirmwareText firmware;
  void SetPacketListener(PacketListener *listener) { packetListener_.store(listener); }
  PacketListener *Listener() const { return packetListener_.load(); }

  // A printer may speak as soon as the connection stands, before the
  // handle is attached: those bytes wait here and attach replays them.
  std::mutex earlyLock;
  std::vector<uint8_t> early;
  bool receivesFromOpen = false;
  bool attached = false;
  bool abandoned = false;  // the open failed: nobody will replay
  VqIO *earlyPort = nullptr;  // set before the port opens

  // The state the printer commands (printer/printer_state.h) and the
  // maintenance protocol (maintenance/maintenance_state.h) keep per handle.
  LayerSlot printerSlot;
  LayerSlot maintenanceSlot;

  // Every change of `port`'s state bumps `activity`: set before the port
  // opens, or at once after.
  void WatchPortState(VqIO &port);

  VqIO *Active() const { return port.get(); }
  bool IsOpen() const { return port && port->IsOpened(); }
  // True on a thread the port owns (its receive worker): the handle must not
  // be destroyed there, since destruction waits for that thread.
  bool OnPortThread() const;

 private:
  std::atomic<PacketListener *> packetListener_{nullptr};
};

template <class StillOpen>
int HandleRing::Take(uint8_t *out, int count, unsigned timeoutMs, int stop, StillOpen stillOpen) {
  int taken = 0;
  bool stopped = false;
  auto done = [&] {
    if (!stillOpen() || taken >= count) return true;
    std::lock_guard lock(mutex_);
    taken += TakeLocked(out + taken, count - taken, stop, &stopped);
    return stopped || taken >= count;
  };
  if (!done()) activity_.Await(Deadline(timeoutMs).ReachedAt(), done);
  return taken;
}

}  // namespace rw
