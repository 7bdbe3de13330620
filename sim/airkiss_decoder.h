// Reads an Airkiss message (network name, password and the sender's
// random byte) from nothing but the lengths of the datagrams that carry
// it, as a printer listening in monitor mode does:
//   guide     1 2 3 4, repeated: locks on and learns what every length
//             carries on top of its value (0 for UDP payloads);
//   magic     0x0? 0x1? 0x2? 0x3?: the total length of password, random
//             byte and name (a high nibble of 0 comes as 8) and the name's
//             CRC-8; taken once seen twice in a row;
//   prefix    0x4? 0x5? 0x6? 0x7?: the password's length and its CRC-8;
//   sequence  per block of up to 4 data bytes: 0x80 | CRC-8 of index and
//             bytes, 0x80 | index, then 0x100 + each byte.
// A block counts only with its CRC and the length its index must have; the
// message counts only when the name's CRC matches. Lost datagrams cost a
// repetition; a run of equal lengths may be a repeated datagram or equal
// bytes, so a block read by dropping repeats counts once read twice alike.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace rwsim {

class AirkissDecoder {
 public:
  struct Message {
    std::string ssid, password;
    uint8_t random = 0;
  };

  // One datagram's length; the message once every part of it is in.
  std::optional<Message> Feed(unsigned length);
  void Reset() { *this = AirkissDecoder(); }

 private:
  // Four fields of a nibble each, the nibble above it naming the position
  // (first .. first + 3); they count only in order. A field repeated at
  // once is a repeated datagram and changes nothing.
  struct NibbleGroup {
    unsigned first;
    std::array<uint8_t, 4> nibbles{};
    unsigned count = 0;
    // True when `field` completed the group (then in `nibbles`).
    bool Feed(unsigned field);
  };

  enum class Phase { kGuide, kMagic, kData };
  static constexpr unsigned kMaxBlocks = 64;
  // Header fields or bytes of one block, repeats included, beyond which
  // the block is given up.
  static constexpr size_t kMaxRun = 12;
  static constexpr size_t kMaxTentative = 1024;

  void OnGuide(unsigned length);
  void OnMagic(unsigned field);
  void OnPrefix(unsigned field);
  void OnBlockHeader(unsigned field);
  void OnBlockByte(unsigned field);
  void EndBlock();
  std::optional<Message> Assemble() const;

  Phase phase_ = Phase::kGuide;
  std::array<unsigned, 4> recent_{};  // the last lengths, for the guide
  unsigned base_ = 0;
  NibbleGroup magic_{0};
  std::optional<std::array<uint8_t, 4>> lastMagic_;
  std::vector<unsigned> totals_;  // the total lengths the magic allows
  uint8_t ssidCrc_ = 0;
  NibbleGroup prefix_{4};
  std::optional<uint8_t> passwordLength_;
  std::vector<unsigned> header_;  // block header fields since the last byte
  std::vector<uint8_t> blockBytes_;
  bool blockBroken_ = false;
  std::array<std::optional<std::vector<uint8_t>>, kMaxBlocks> blocks_;
  // Readings of blocks that needed repeats dropped, and how often each came.
  std::map<std::pair<unsigned, std::vector<uint8_t>>, int> tentative_;
};

}  // namespace rwsim
