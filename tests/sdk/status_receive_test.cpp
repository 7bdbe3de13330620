// The receive path: status packets leave the byte stream for the status
// record and the printer events, everything else reaches the ring, every
// byte is framed into maintenance packets for the handle's own listener,
// and the port-received event sees every byte.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "codec/packet_codec.h"
#include "rollwise.h"
#include "sdk/received_handler.h"
#include "sdk/registry.h"
#include "codec/status_codec.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Packet(uint8_t type, uint8_t p1, uint8_t p2, uint8_t p3, uint8_t p4, uint8_t p5) {
  // Takes the type first, unlike the parameter order of the Packet helper in the parser test.
  auto p = rw::MakeStatusPacket(type, p1, p2, p3, p4, p5);
  return Bytes(p.begin(), p.end());
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Collects what the printer and port events deliver. The free-function callbacks carry no capture,
// so they reach the current fixture's Recorder through g_rec.
struct Recorder {
  std::mutex m;
  std::vector<std::pair<uint64_t, uint64_t>> status;
  std::vector<unsigned> printed, received;
  size_t portBytes = 0;
};
Recorder *g_rec = nullptr;

// The maintenance packets one handle's port brought.
struct Packets final : rw::PacketListener {
  // Each entry is a packet's command and a copy of its data bytes.
  std::vector<std::pair<uint16_t, Bytes>> got;
  void OnPacket(const rw::StreamPacket &p) override { got.emplace_back(p.cmd, Bytes(p.data, p.data + p.length)); }
};

void OnStatus(JX_HANDLE, uint64_t e, uint64_t i, void *) { g_rec->status.emplace_back(e, i); }
void OnPrinted(JX_HANDLE, unsigned n, void *) { g_rec->printed.push_back(n); }
void OnReceivedCount(JX_HANDLE, unsigned n, void *) { g_rec->received.push_back(n); }
void OnPortBytes(JX_HANDLE, const unsigned char *, int n, void *) { g_rec->portBytes += static_cast<size_t>(n); }

class ReceivePath : public ::testing::Test {
 protected:
  // Sets g_rec before registering the callbacks so no event finds it null. It then opens a
  // memory-buffer handle, registers the four events, and attaches the Packets listener to this
  // handle alone through HandleRef.
  void SetUp() override {
    g_rec = &rec;
    handle = JX_Port_OpenMemoryBuffer(16);
    ASSERT_NE(handle, nullptr) << rollwise_last_error_message();
    JX_Printer_AddOnPrinterStatusEvent(OnStatus, nullptr);
    JX_Printer_AddOnPrinterPrintedEvent(OnPrinted, nullptr);
    JX_Printer_AddOnPrinterReceivedEvent(OnReceivedCount, nullptr);
    JX_Port_AddOnPortReceivedEvent(OnPortBytes, nullptr);
    rw::HandleRef ref(handle);
    ASSERT_TRUE(ref);
    ref->SetPacketListener(&packets);
  }
  void TearDown() override {
    // The callbacks are removed before the handle closes and g_rec is cleared last, so no callback
    // can reach a freed Recorder.
    JX_Printer_RemoveOnPrinterStatusEvent(OnStatus);
    JX_Printer_RemoveOnPrinterPrintedEvent(OnPrinted);
    JX_Printer_RemoveOnPrinterReceivedEvent(OnReceivedCount);
    JX_Port_RemoveOnPortReceivedEvent(OnPortBytes);
    JX_Port_Close(handle);
    g_rec = nullptr;
  }
  void Receive(const Bytes &chunk, JX_HANDLE to = nullptr) {
    // Calls the receive path directly, as if the port had delivered the chunk. It goes to the
    // fixture's handle unless another is given.
    rw::OnPortReceived(chunk.data(), static_cast<int>(chunk.size()), to ? to : handle);
  }
  // The memory port reports closed reads, so the ring is inspected directly.
  Bytes Ring() {
    // Drains up to 20000 bytes with time-out 0 and shrinks the vector to the count taken. Because
    // the ring is emptied, each table case starts from an empty ring.
    rw::HandleRef h(handle);
    Bytes out(20000);
    int n = h->ring.Take(out.data(), static_cast<int>(out.size()), 0, -1, [] { return true; });
    out.resize(static_cast<size_t>(n));
    return out;
  }
  rw::StatusRecord Record() {
    rw::HandleRef h(handle);
    // Copies the record under statusLock so a half-applied packet is never read.
    std::lock_guard lock(h->statusLock);
    return h->status;
  }

  Recorder rec;
  Packets packets;
  JX_HANDLE handle = nullptr;
};

TEST_F(ReceivePath, SeparatesPacketsFromOrdinaryBytes) {
  const Bytes type0 = Packet(0, 0x01, 0x02, 0x03, 0x04, 0x05);
  struct Case {
    const char *name;
    std::vector<Bytes> chunks;
    Bytes ring;
    int packets;
  };
  Bytes badCheck = {0x53, 1, 2, 3, 4, 5, 0, 0x77};
  Bytes badType = Packet(0x0A, 1, 2, 3, 4, 5);
  Bytes resync = {0x53, 0x10, 0x20};  // a false start, then a real packet starts at the next 53
  // A type-2 packet, so the case adds a printed event rather than a status event.
  Bytes resyncTail = Packet(2, 1, 0, 0, 0, 0);
  const std::vector<Case> cases = {
      {"plain bytes", {{0x41, 0x42, 0x43}}, {0x41, 0x42, 0x43}, 0},
      {"one packet", {type0}, {}, 1},
      {"packet between bytes, split over chunks",
       {Cat({{0x41}, Bytes(type0.begin(), type0.begin() + 3)}), Cat({Bytes(type0.begin() + 3, type0.end()), {0x42}})},
       {0x41, 0x42},
       1},
      {"wrong check byte", {badCheck}, badCheck, 0},
      {"type above 9", {badType}, badType, 0},
      {"false start before a packet", {Cat({resync, resyncTail})}, resync, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Every packet in the table is type 0 or 2, so each one adds exactly one entry to either the
    // status or the printed list.
    size_t before = rec.status.size() + rec.printed.size();
    size_t bytes = 0;
    for (const auto &chunk : c.chunks) {
      Receive(chunk);
      bytes += chunk.size();
    }
    EXPECT_EQ(Ring(), c.ring);
    EXPECT_EQ(rec.status.size() + rec.printed.size() - before, static_cast<size_t>(c.packets));
    // portBytes counts every delivered byte, packets included. It is reset so the next case counts
    // only its own chunks.
    EXPECT_EQ(rec.portBytes, bytes) << "the port-received event carries status bytes too";
    rec.portBytes = 0;
  }
}

TEST_F(ReceivePath, PacketTypesUpdateTheRecordAndFireTheirEvents) {
  Receive(Packet(0, 0x01, 0x02, 0x03, 0x04, 0x05));
  auto r = Record();
  EXPECT_EQ(r.errorStatus, 0x03u);
  EXPECT_EQ(r.infoStatus, 0x02u);
  EXPECT_EQ(r.protocolVersion, 0x0405);
  // Only checked to be nonzero, because the real receive time is stored.
  EXPECT_GT(r.statusTime, 0u);
  ASSERT_EQ(rec.status.size(), 1u);
  EXPECT_EQ(rec.status[0], std::make_pair(uint64_t{3}, uint64_t{2}));

  // Two packets in one chunk, each updating its own counter and firing its own event.
  Receive(Cat({Packet(2, 1, 2, 3, 4, 0), Packet(3, 1, 2, 3, 4, 0)}));
  r = Record();
  EXPECT_EQ(r.printedCounter, 0x04030201u);
  EXPECT_EQ(r.receivedCounter, 0x01020304u);
  EXPECT_EQ(rec.printed, std::vector<unsigned>{0x04030201u});
  EXPECT_EQ(rec.received, std::vector<unsigned>{0x01020304u});

  // Type 6 sets error bytes 2 and 1 and keeps byte 0 from type 0.
  Receive(Cat({Packet(0, 0, 0, 0xCC, 0, 2), Packet(6, 0xAA, 0xBB, 0, 0, 0)}));
  EXPECT_EQ(Record().errorStatus, 0x00AABBCCu);
  EXPECT_EQ(rec.status.back().first, 0x00AABBCCu);

  // Type 1: p1,p2 = 0x1234, and resolution is p4, p5, p3 = 203, 72, 8. Type 4: 0x10 gives A, and
  // 0xFE gives B = -2.
  Receive(Cat({Packet(1, 0x12, 0x34, 8, 203, 72), Packet(4, 0xFE, 0x10, 0, 0, 0)}));
  r = Record();
  EXPECT_EQ(r.handshakeAnswer, 0x1234);
  EXPECT_EQ(r.resolution[0], 203);
  EXPECT_EQ(r.resolution[1], 72);
  EXPECT_EQ(r.resolution[2], 8);
  EXPECT_EQ(r.labelAdjustA, 0x10);
  EXPECT_EQ(r.labelAdjustB, -2);

  // Types 5, 7, 8 and 9 only leave the stream.
  size_t events = rec.status.size();
  // Types 5 and 9 leave nothing in the ring and add no status event.
  Receive(Cat({Packet(5, 1, 2, 3, 4, 5), Packet(9, 1, 2, 3, 4, 5)}));
  EXPECT_TRUE(Ring().empty());
  EXPECT_EQ(rec.status.size(), events);
}

TEST_F(ReceivePath, FullRingKeepsItsBytesAndEventsStillSeeAll) {
  Bytes chunk(1000, 0x41);
  // 20 chunks of 1000 bytes give 20000 delivered; the ring holds 16383, yet portBytes counts all
  // 20000.
  for (int i = 0; i < 20; ++i) Receive(chunk);
  EXPECT_EQ(JX_Port_Available(handle), 16383);
  EXPECT_EQ(rec.portBytes, 20000u);
  // A packet still gets through to the record when the ring is full.
  Receive(Packet(3, 0, 0, 0, 9, 0));
  EXPECT_EQ(Record().receivedCounter, 9u);
}

// A maintenance reply whose data holds a status packet: the status parser
// takes those bytes, yet the reply reaches the listener whole, because the
// framing sees every byte. Only the handle's own listener hears it, and a
// handle no maintenance call has used still keeps the firmware text.
TEST_F(ReceivePath, MaintenancePacketsAreFramedFromEveryByteForTheirHandleOnly) {
  const Bytes status = Packet(2, 1, 2, 3, 4, 5);
  // The firmware text holds a whole type-2 status packet after "FW-".
  const Bytes text = Cat({{'F', 'W', '-'}, status});
  const Bytes reply = rw::BuildPacket(0xFF, rw::kCmdCommunicationTest, 0, text.data(), static_cast<uint32_t>(text.size()));
  const Bytes ack = rw::BuildPacket(0xFF, rw::kCmdProgramData, 256, nullptr, 0);
  // The stream is 0x41, then the communication-test reply, then an empty program-data ack.
  const Bytes stream = Cat({{0x41}, reply, ack});

  JX_HANDLE other = JX_Port_OpenMemoryBuffer(16);
  ASSERT_NE(other, nullptr) << rollwise_last_error_message();
  for (JX_HANDLE h : {handle, other}) {
    // The first chunk is 0x41 plus 8 bytes of the reply, so the frame spans two chunks. Each
    // handle gets the same two chunks.
    Receive(Bytes(stream.begin(), stream.begin() + 9), h);
    Receive(Bytes(stream.begin() + 9, stream.end()), h);
  }
  ASSERT_EQ(packets.got.size(), 2u) << "the other handle's packets are not this listener's";
  EXPECT_EQ(packets.got[0], std::make_pair(rw::kCmdCommunicationTest, text));
  EXPECT_EQ(packets.got[1], std::make_pair(rw::kCmdProgramData, Bytes{}));
  // The status packet inside the reply was taken once on each handle, so the printed event fires
  // twice with 0x04030201.
  EXPECT_EQ(rec.printed, (std::vector<unsigned>{0x04030201u, 0x04030201u})) << "the status parser took its packet";

  for (JX_HANDLE h : {handle, other}) {
    char version[32] = {};
    // Both handles return the reply's data as firmware text, including `other`, which has no
    // listener attached.
    EXPECT_EQ(JX_Printer_GetPrinterFirmwareVersion(h, version, sizeof version, nullptr), 1);
    EXPECT_EQ(Bytes(version, version + std::strlen(version)), text);
  }
  JX_Port_Close(other);
}

TEST(StatusPushAnswer, DependsOnEveryChallengeByte) {
  // The same challenge gives the same answer, and zeroing any one of the four bytes changes it.
  const uint16_t base = rw::HandshakeAnswer(1, 2, 3, 4);
  EXPECT_EQ(base, rw::HandshakeAnswer(1, 2, 3, 4));
  EXPECT_NE(base, rw::HandshakeAnswer(0, 2, 3, 4));
  EXPECT_NE(base, rw::HandshakeAnswer(1, 0, 3, 4));
  EXPECT_NE(base, rw::HandshakeAnswer(1, 2, 0, 4));
  EXPECT_NE(base, rw::HandshakeAnswer(1, 2, 3, 0));
  auto cmd = rw::MakeStatusPushEnable(0xA1, 0xA2, 2, 0xA3, 0xA4);
  // The command is a five-byte prefix followed by ten bytes. The parser reads those ten from
  // offset 5 and returns the fields passed to MakeStatusPushEnable.
  const std::array<uint8_t, 15> want = {0x1F, 0x28, 0x63, 0x0A, 0x00, 0x1B, 0x40, 0xA1, 0xA2, 2, 0, 0xA3, 0xA4, 0x1B, 0x40};
  EXPECT_EQ(cmd, want);
  auto back = rw::ParseStatusPushEnable(cmd.data() + 5, 10);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->r1, 0xA1);
  EXPECT_EQ(back->k, 2);
  EXPECT_EQ(back->r4, 0xA4);
}

}  // namespace
