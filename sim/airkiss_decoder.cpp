#include "sim/airkiss_decoder.h"

#include <algorithm>

#include "codec/airkiss_crc.h"

namespace rwsim {
namespace {

constexpr unsigned kMagicEnd = 0x40, kPrefixEnd = 0x80, kHeaderEnd = 0x100, kByteEnd = 0x200;

uint8_t Crc8(const std::vector<uint8_t> &bytes) { return rw::AirkissCrc8(bytes.data(), bytes.size()); }
uint8_t Byte(uint8_t high, uint8_t low) { return static_cast<uint8_t>(high << 4 | low); }

}  // namespace

bool AirkissDecoder::NibbleGroup::Feed(unsigned field) {
  const unsigned position = (field >> 4) - first;
  const auto nibble = static_cast<uint8_t>(field & 0x0F);
  if (count > 0 && position == count - 1 && nibbles[position] == nibble) return false;
  if (position == 0) {
    nibbles[0] = nibble;
    count = 1;
  } else if (position == count) {
    nibbles[count++] = nibble;
  } else {
    count = 0;
  }
  if (count < 4) return false;
  count = 0;
  return true;
}

std::optional<AirkissDecoder::Message> AirkissDecoder::Feed(unsigned length) {
  if (phase_ == Phase::kGuide) {
    OnGuide(length);
    return std::nullopt;
  }
  if (length <= base_) return std::nullopt;
  const unsigned field = length - base_;
  if (field >= kPrefixEnd && field < kHeaderEnd) {
    OnBlockHeader(field);
    return std::nullopt;
  }
  if (field >= kHeaderEnd && field < kByteEnd) {
    OnBlockByte(field);
    return std::nullopt;
  }
  EndBlock();
  if (field < kMagicEnd) OnMagic(field);
  if (phase_ == Phase::kData && field >= kMagicEnd && field < kPrefixEnd) OnPrefix(field);
  return phase_ == Phase::kData ? Assemble() : std::nullopt;
}

void AirkissDecoder::OnGuide(unsigned length) {
  if (length == recent_.back()) return;  // the guide has no equal lengths in a row
  std::rotate(recent_.begin(), recent_.begin() + 1, recent_.end());
  recent_.back() = length;
  if (recent_[0] >= 1 && recent_[1] == recent_[0] + 1 && recent_[2] == recent_[0] + 2 && recent_[3] == recent_[0] + 3) {
    base_ = recent_[0] - 1;
    phase_ = Phase::kMagic;
  }
}

// The guide's own lengths look like first magic fields, so a magic code
// counts only once it came twice in a row. A different one later (the
// sender started over with other data) replaces it.
void AirkissDecoder::OnMagic(unsigned field) {
  if (!magic_.Feed(field)) return;
  const auto magic = magic_.nibbles;
  const bool confirmed = lastMagic_ == magic;
  lastMagic_ = magic;
  if (!confirmed) return;
  std::vector<unsigned> totals;
  // A high nibble of 8 is 8, or 0 sent as 8.
  if (magic[0] == 8 && magic[1] > 0) totals.push_back(magic[1]);
  totals.push_back(Byte(magic[0], magic[1]));
  const uint8_t ssidCrc = Byte(magic[2], magic[3]);
  if (phase_ == Phase::kData && totals == totals_ && ssidCrc == ssidCrc_) return;
  totals_ = totals;
  ssidCrc_ = ssidCrc;
  passwordLength_.reset();
  blocks_ = {};
  tentative_.clear();
  phase_ = Phase::kData;
}

void AirkissDecoder::OnPrefix(unsigned field) {
  if (!prefix_.Feed(field)) return;
  const uint8_t length = Byte(prefix_.nibbles[0], prefix_.nibbles[1]);
  if (rw::AirkissCrc8(&length, 1) == Byte(prefix_.nibbles[2], prefix_.nibbles[3])) passwordLength_ = length;
}

void AirkissDecoder::OnBlockHeader(unsigned field) {
  if (!blockBytes_.empty() || blockBroken_) EndBlock();
  header_.push_back(field);
  // Headers in a row (the bytes between them lost): only the last ones
  // can belong to the block that follows.
  if (header_.size() > kMaxRun) header_.erase(header_.begin());
}

void AirkissDecoder::OnBlockByte(unsigned field) {
  if (header_.empty() || blockBytes_.size() == kMaxRun)
    blockBroken_ = true;
  else
    blockBytes_.push_back(static_cast<uint8_t>(field - kHeaderEnd));
}

namespace {

// `run` without consecutive repeats.
template <class T>
std::vector<T> Collapsed(const std::vector<T> &run) {
  std::vector<T> out;
  for (const T &v : run)
    if (out.empty() || out.back() != v) out.push_back(v);
  return out;
}

// Every way of reading `run` as `size` values when some of its values
// came twice or more in a row: `size` of them in order, each dropped value
// equal to the one before it. The reading with nothing dropped comes first.
template <class Fn>
bool ForEachReading(const std::vector<uint8_t> &run, size_t size, Fn fn) {
  std::vector<size_t> repeats;
  for (size_t i = 1; i < run.size(); ++i)
    if (run[i] == run[i - 1]) repeats.push_back(i);
  if (run.size() < size || run.size() - size > repeats.size()) return false;
  const size_t drop = run.size() - size;
  for (uint32_t mask = 0; mask < (1u << repeats.size()); ++mask) {
    if (static_cast<size_t>(__builtin_popcount(mask)) != drop) continue;
    std::vector<uint8_t> reading;
    for (size_t i = 0, r = 0; i < run.size(); ++i) {
      const bool dropped = r < repeats.size() && repeats[r] == i && (mask >> r++ & 1);
      if (!dropped) reading.push_back(run[i]);
    }
    if (fn(reading)) return true;
  }
  return false;
}

}  // namespace

// A block counts when its CRC fits its index and bytes. Read as it came,
// it is taken at once; a reading that had to drop repeated lengths could
// fit its 7-bit CRC by chance, so it is taken only once a later repetition
// read the same.
void AirkissDecoder::EndBlock() {
  const std::vector<unsigned> header = Collapsed(header_);
  if (phase_ == Phase::kData && !blockBroken_ && !header.empty() && !blockBytes_.empty()) {
    // Two header fields; one alone when both had the same value.
    const unsigned crcField = header.size() >= 2 ? header[header.size() - 2] : header.back();
    const unsigned index = header.back() & 0x7F;
    const bool asCame = header_.size() >= 2 && header_[header_.size() - 2] == crcField;
    for (unsigned total : totals_) {
      if (index >= kMaxBlocks || 4 * index >= total) continue;
      const size_t size = std::min(4u, total - 4 * index);
      const bool found = ForEachReading(blockBytes_, size, [&](const std::vector<uint8_t> &bytes) {
        std::vector<uint8_t> checked{static_cast<uint8_t>(index)};
        checked.insert(checked.end(), bytes.begin(), bytes.end());
        if ((Crc8(checked) & 0x7F) != (crcField & 0x7F)) return false;
        // Noise that fits a CRC by chance must not grow the readings forever.
        if (tentative_.size() >= kMaxTentative) tentative_.clear();
        if ((asCame && bytes.size() == blockBytes_.size()) || ++tentative_[{index, bytes}] >= 2) blocks_[index] = bytes;
        return true;
      });
      if (found) break;
    }
  }
  header_.clear();
  blockBytes_.clear();
  blockBroken_ = false;
}

std::optional<AirkissDecoder::Message> AirkissDecoder::Assemble() const {
  if (!passwordLength_) return std::nullopt;
  for (unsigned total : totals_) {
    if (*passwordLength_ >= total) continue;
    std::vector<uint8_t> data;
    for (unsigned index = 0; 4 * index < total; ++index) {
      const auto &block = blocks_[index];
      if (!block || block->size() != std::min(4u, total - 4 * index)) break;
      data.insert(data.end(), block->begin(), block->end());
    }
    if (data.size() != total) continue;
    const std::vector<uint8_t> ssid(data.begin() + *passwordLength_ + 1, data.end());
    if (Crc8(ssid) != ssidCrc_) continue;
    Message message;
    message.password.assign(data.begin(), data.begin() + *passwordLength_);
    message.random = data[*passwordLength_];
    message.ssid.assign(ssid.begin(), ssid.end());
    return message;
  }
  return std::nullopt;
}

}  // namespace rwsim
