/*
 * Tracks the print stream's command boundaries in a small state machine. In kStart, plain bytes
 * pass and a byte that can begin a command opens a header. Header bytes are matched against the
 * command table until a shape is found; the shape then decides whether a payload of declared
 * length, a zero-terminated text or a series of records follows. A header that matches nothing is
 * shown up to the unknown sequence's end, and its remaining bytes are fed through Step again.
 * StartsCommand runs a copy, so the real state is untouched.
 */
#include "sim/command_framer.h"

#include <algorithm>
#include <cstring>

namespace rwsim {
namespace {
constexpr uint8_t kPacketStart = 0x03;
}  // namespace

CommandFramer::CommandFramer(std::initializer_list<uint8_t> watched) {
  for (uint8_t b : watched) watched_[b] = true;
}

void CommandFramer::Reset() {
  state_ = State::kStart;
  headLength_ = 0;
  left_ = 0;
  textLength_ = 0;
  recordsLeft_ = 0;
  recordLength_ = 0;
}

// Only the first byte of the run is marked as a command start, and only when atStart is given.
void CommandFramer::Show(const uint8_t *data, size_t n, bool atStart, const Visit &visit) const {
  if (visit)
    for (size_t i = 0; i < n; ++i) visit(data[i], atStart && i == 0);
}

void CommandFramer::Begin(const CommandShape &shape) {
  shape_ = &shape;
  headLength_ = 0;
  recordsLeft_ = 0;
  commandLength_ = shape.header;
  state_ = State::kStart;
  // kNone and a refused payload leave kStart, so the next byte begins a command.
  switch (shape.body) {
    case Body::kNone:
      break;
    case Body::kPayload: {
      // A declaration over the limit is refused: only the header is taken.
      const uint64_t length = shape.header + shape.payload(head_);
      // A declared payload of zero, or a total over kMaxCommandBytes, keeps kStart, so the framer
      // goes on as if the command were only its header.
      if (length <= kMaxCommandBytes && length > shape.header) {
        left_ = length - shape.header;
        state_ = State::kPayload;
      }
      break;
    }
    case Body::kText:
      textLength_ = 0;
      state_ = State::kText;
      break;
    case Body::kRecords:
      recordsLeft_ = shape.records(head_);
      recordLength_ = 0;
      if (recordsLeft_ > 0) state_ = State::kRecordHeader;
      break;
  }
}

void CommandFramer::EndPart() { state_ = recordsLeft_ > 0 ? State::kRecordHeader : State::kStart; }

void CommandFramer::Unknown(size_t length, const Visit &visit) {
  Show(head_, length, true, visit);
  // The bytes after `length` are copied out first because rereading them through Step overwrites
  // head_.
  uint8_t again[kLongestHeader + 1];
  const size_t count = headLength_ - length;
  std::memcpy(again, head_ + length, count);
  headLength_ = 0;
  state_ = State::kStart;
  // Rereading with stopAtWatched false consumes every one of these bytes here, even a watched one.
  Step(again, count, false, visit);
}

void CommandFramer::HeaderByte(const uint8_t *data, size_t *i, const Visit &visit) {
  head_[headLength_] = data[*i];
  // The byte is stored before matching but counted only once kept.
  const HeaderMatch match = MatchHeader(head_, headLength_ + 1);
  switch (match.kind) {
    case HeaderMatch::kNeed:
      ++headLength_;
      ++*i;
      lastAtStart_ = false;
      return;
    case HeaderMatch::kFound:
      ++headLength_;
      ++*i;
      lastAtStart_ = false;
      Show(head_, headLength_, true, visit);
      Begin(*match.shape);
      return;
    case HeaderMatch::kUnknown:
      // If head_ holds 2 bytes and match.size is 1, byte 0 is shown at a command start and byte 1
      // is reread. The new byte is then read by the caller's loop, since *i was not advanced.
      if (match.size > headLength_) {  // the unknown sequence takes this byte too
        ++headLength_;
        ++*i;
        lastAtStart_ = false;
        Unknown(headLength_, visit);
      } else {  // this byte is read again where the sequence ends
        Unknown(match.size, visit);
      }
      return;
  }
}

size_t CommandFramer::Step(const uint8_t *data, size_t n, bool stopAtWatched, const Visit &visit) {
  size_t i = 0;
  while (i < n) {
    switch (state_) {
      case State::kStart: {
        // Text and other single bytes pass in runs.
        const size_t from = i;
        while (i < n && !BeginsCommand(data[i])) ++i;
        if (i > from) {
          lastAtStart_ = true;
          if (visit)
            for (size_t k = from; k < i; ++k) visit(data[k], true);
        }
        if (i == n) break;
        // The watched byte is not consumed, so the caller sees it at its place.
        if (stopAtWatched && watched_[data[i]]) return i;
        head_[0] = data[i++];
        headLength_ = 1;
        lastAtStart_ = true;
        state_ = State::kHeader;
        break;
      }
      case State::kHeader:
        // A header that begins with a watched byte is the caller's to see,
        // and a packet header may be read again: both go byte by byte.
        if (stopAtWatched && (watched_[head_[0]] || head_[0] == kPacketStart)) return i;
        HeaderByte(data, &i, visit);
        break;
      case State::kPayload: {
        // A payload longer than the input continues in the next call with the rest of left_.
        const size_t take = size_t(std::min<uint64_t>(left_, n - i));
        Show(data + i, take, false, visit);
        i += take;
        left_ -= take;
        lastAtStart_ = false;
        if (left_ == 0) EndPart();
        break;
      }
      case State::kText: {
        // The argument ends at its 00; after textLimit bytes only a 00 may
        // still belong to it.
        const size_t room = shape_->textLimit - textLength_;
        // At the limit a 00 still ends the argument. Any other byte is left unconsumed and read
        // again in kStart as a possible command.
        if (room == 0) {
          if (data[i] == 0) {
            Show(data + i, 1, false, visit);
            ++i;
            lastAtStart_ = false;
          }
          state_ = State::kStart;
          break;
        }
        const size_t span = std::min(n - i, room);
        const void *zero = std::memchr(data + i, 0, span);
        // upTo points past the zero, so the 00 belongs to the argument: with i at 5 and a zero at
        // 8, upTo is 9 and four bytes are shown.
        const size_t upTo = zero ? size_t(static_cast<const uint8_t *>(zero) - data) + 1 : i + span;
        Show(data + i, upTo - i, false, visit);
        textLength_ += upTo - i;
        i = upTo;
        lastAtStart_ = false;
        if (zero) state_ = State::kStart;
        break;
      }
      case State::kRecordHeader:
        record_[recordLength_++] = data[i];
        Show(data + i, 1, false, visit);
        ++i;
        lastAtStart_ = false;
        if (recordLength_ == shape_->recordHeader) {
          --recordsLeft_;
          recordLength_ = 0;
          // commandLength_ covers the command through the previous record, so `end` is this
          // record's end. With header 4, record header 2 and payload 10, recordEnd is 6, end is 16
          // and left_ is 10.
          const uint64_t recordEnd = commandLength_ + shape_->recordHeader;
          const uint64_t end = recordEnd + shape_->recordPayload(head_, record_);
          // The record header is already shown; the bytes that follow are read as new commands.
          if (end > kMaxCommandBytes) {  // refused after this record header
            recordsLeft_ = 0;
            state_ = State::kStart;
            break;
          }
          commandLength_ = end;
          left_ = end - recordEnd;
          if (left_ > 0)
            state_ = State::kPayload;
          else
            EndPart();
        }
        break;
    }
  }
  // Without a watched stop, all n bytes are consumed.
  return n;
}

size_t CommandFramer::PassOver(const uint8_t *data, size_t n) { return Step(data, n, true, {}); }

void CommandFramer::Take(const uint8_t *data, size_t n, const Visit &visit) { Step(data, n, false, visit); }

void CommandFramer::Pause(const Visit &visit) {
  // Only a pending header that starts with the packet start is released: Unknown(1) shows the 03
  // as a command start and rereads the rest.
  if (state_ == State::kHeader && head_[0] == kPacketStart) Unknown(1, visit);
}

bool CommandFramer::StartsCommand(uint8_t byte) const {
  CommandFramer probe = *this;
  probe.Take(&byte, 1);
  // The copy's flag tells whether the byte landed at a command start.
  return probe.lastAtStart_;
}

}  // namespace rwsim
