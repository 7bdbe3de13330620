#include "sim/realtime_scanner.h"

namespace rwsim {
namespace {
constexpr uint8_t DLE = 0x10, EOT = 0x04, ENQ = 0x05, US = 0x1F;
constexpr int kPushEnableLength = 15;  // 1F 28 63 0A 00 and ten parameter bytes
}  // namespace

// A byte that breaks a sequence may begin the next one.
std::optional<RealtimeScanner::Event> RealtimeScanner::Restart(uint8_t byte, bool atCommandStart) {
  len_ = 0;
  return Feed(byte, atCommandStart);
}

std::optional<RealtimeScanner::Event> RealtimeScanner::Feed(uint8_t byte, bool atCommandStart) {
  if (len_ == 0) {
    if (atCommandStart && (byte == DLE || byte == US)) buf_[len_++] = byte;
    return std::nullopt;
  }
  buf_[len_++] = byte;
  if (buf_[0] == DLE) {
    if (len_ == 2) {
      if (byte == EOT || byte == ENQ) return std::nullopt;
      return Restart(byte, atCommandStart);
    }
    if (buf_[1] == EOT) {  // DLE EOT n
      len_ = 0;
      if (byte >= 1 && byte <= 4) return Event{Event::StatusRequest, byte, {}};
      return std::nullopt;
    }
    // DLE ENQ 01 (then 61 zero bytes that print as nothing) or DLE ENQ FF 01 02.
    if (len_ == 3) {
      if (byte == 0x01) {
        len_ = 0;
        return Event{Event::ClearError, 0, {}};
      }
      if (byte == 0xFF) return std::nullopt;
      return Restart(byte, atCommandStart);
    }
    if (len_ == 4) return byte == 0x01 ? std::nullopt : Restart(byte, atCommandStart);
    len_ = 0;
    if (byte == 0x02) return Event{Event::ClearBuffer, 0, {}};
    return Restart(byte, atCommandStart);
  }
  // US ( c 0A 00 ...
  static const uint8_t head[] = {US, 0x28, 0x63, 0x0A, 0x00};
  if (len_ <= 5) return byte == head[len_ - 1] ? std::nullopt : Restart(byte, atCommandStart);
  if (len_ < kPushEnableLength) return std::nullopt;
  len_ = 0;
  if (auto c = rw::ParseStatusPushEnable(buf_ + 5, 10)) return Event{Event::PushEnable, 0, *c};
  return std::nullopt;
}

}  // namespace rwsim
