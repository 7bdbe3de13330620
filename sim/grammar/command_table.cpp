#include "sim/grammar/command_table.h"

#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "codec/packet_codec.h"

namespace rwsim {
namespace {

constexpr uint8_t ETX = 0x03, DLE = 0x10, DC2 = 0x12, SUB = 0x1A, ESC = 0x1B, FS = 0x1C, GS = 0x1D, US = 0x1F;

// Widened, so that the products of lengths below cannot overflow.
uint64_t LE16(const uint8_t *p) { return rw::Le16(p); }
uint64_t LE32(const uint8_t *p) { return rw::Le32(p); }
uint64_t BE16(const uint8_t *p) { return rw::Be16(p); }

// A pattern byte: one value, or a range.
struct Sel {
  ByteRange range;
  constexpr Sel(int b) : range{uint8_t(b), uint8_t(b)} {}
  constexpr Sel(int lo, int hi) : range{uint8_t(lo), uint8_t(hi)} {}
};

constexpr Pattern P(std::initializer_list<Sel> bytes) {
  Pattern p;
  for (const Sel &s : bytes) p.bytes[p.length++] = s.range;
  return p;
}

CommandShape Fixed(const char *name, Pattern p, uint8_t header) { return {name, p, header}; }

CommandShape Payload(const char *name, Pattern p, uint8_t header, uint64_t (*payload)(const uint8_t *)) {
  CommandShape s{name, p, header, Body::kPayload};
  s.payload = payload;
  return s;
}

CommandShape Text(const char *name, Pattern p, uint8_t header, size_t limit, const char *unterminated) {
  CommandShape s{name, p, header, Body::kText};
  s.textLimit = limit;
  s.unterminated = unterminated;
  return s;
}

CommandShape Records(const char *name, Pattern p, uint8_t header, size_t (*count)(const uint8_t *),
                     uint8_t recordHeader, uint64_t (*recordPayload)(const uint8_t *, const uint8_t *)) {
  CommandShape s{name, p, header, Body::kRecords};
  s.records = count;
  s.recordHeader = recordHeader;
  s.recordPayload = recordPayload;
  return s;
}

// A form the printer rejects, taken as `header` bytes.
CommandShape Rejected(const char *name, Pattern p, uint8_t header, const char *fault) {
  CommandShape s{name, p, header};
  s.fault = fault;
  return s;
}

// Every command the printer knows. Within one introducer and second byte
// the first entry that matches wins, so a catch-all comes last.
std::vector<CommandShape> Table() {
  std::vector<CommandShape> t;
  // ESC: characters, lines, positions, page mode, the drawer.
  for (int code : {0x0C, int('2'), int('<'), int('@'), int('L'), int('S'), int('i'), int('m')}) t.push_back(Fixed("ESC", P({ESC, code}), 2));
  for (int code : {' ', '!', '%', '-', '3', '9', '=', '?', 'E', 'G', 'J', 'M', 'R', 'T', 'U', 'V', 'a', 'd', 'e',
                   'r', 't', '{'})
    t.push_back(Fixed("ESC", P({ESC, code}), 3));
  for (int code : {'$', 'B', '\\', 'c'}) t.push_back(Fixed("ESC", P({ESC, code}), 4));
  t.push_back(Fixed("ESC p", P({ESC, 'p'}), 5));
  t.push_back(Fixed("ESC W", P({ESC, 'W'}), 10));
  t.push_back(Text("ESC D", P({ESC, 'D'}), 2, 32, nullptr));  // at most 32 tab positions
  t.push_back(Payload("ESC *", P({ESC, '*', {0, 1}}), 5, [](const uint8_t *h) { return LE16(h + 3); }));
  t.push_back(Payload("ESC *", P({ESC, '*', {32, 33}}), 5, [](const uint8_t *h) { return 3 * LE16(h + 3); }));
  t.push_back(Rejected("ESC *", P({ESC, '*'}), 5, "unknown bit image mode"));
  // ESC & y c1 c2, then per character c1..c2 its width x and y * x bytes.
  t.push_back(Records(
      "ESC &", P({ESC, '&'}), 5, [](const uint8_t *h) { return h[4] >= h[3] ? size_t(h[4] - h[3] + 1) : size_t(0); }, 1,
      [](const uint8_t *h, const uint8_t *r) { return uint64_t(h[2]) * r[0]; }));
  t.push_back(Payload("ESC (", P({ESC, '('}), 5, [](const uint8_t *h) { return LE16(h + 3); }));

  // FS: multi-byte characters and stored images.
  for (int code : {'&', '.'}) t.push_back(Fixed("FS", P({FS, code}), 2));
  for (int code : {'!', '-', 'C', 'W'}) t.push_back(Fixed("FS", P({FS, code}), 3));
  for (int code : {'S', 'p'}) t.push_back(Fixed("FS", P({FS, code}), 4));
  t.push_back(Payload("FS 2", P({FS, '2'}), 4, [](const uint8_t *) { return uint64_t(72); }));
  // FS q n, then n images: xL xH yL yH and x * y * 8 bytes.
  t.push_back(Records(
      "FS q", P({FS, 'q'}), 3, [](const uint8_t *h) { return size_t(h[2]); }, 4,
      [](const uint8_t *, const uint8_t *r) { return LE16(r) * LE16(r + 2) * 8; }));
  t.push_back(Payload("FS (", P({FS, '('}), 5, [](const uint8_t *h) { return LE16(h + 3); }));

  // GS: style, barcodes, symbols, raster images, cuts, margins.
  for (int code : {0x0C, int(':')}) t.push_back(Fixed("GS", P({GS, code}), 2));
  for (int code : {'!', '/', 'B', 'E', 'H', 'I', 'T', 'Z', 'a', 'b', 'f', 'h', 'r', 'w', '|'})
    t.push_back(Fixed("GS", P({GS, code}), 3));
  for (int code : {'$', 'L', 'P', 'W', '\\'}) t.push_back(Fixed("GS", P({GS, code}), 4));
  t.push_back(Fixed("GS V", P({GS, 'V', {0, 1}}), 3));
  t.push_back(Fixed("GS V", P({GS, 'V', {'0', '1'}}), 3));
  for (int m : {65, 66, 97, 98, 103, 104}) t.push_back(Fixed("GS V", P({GS, 'V', m}), 4));  // and a feed
  t.push_back(Rejected("GS V", P({GS, 'V'}), 3, "unknown cut mode"));
  t.push_back(Fixed("GS ^", P({GS, '^'}), 5));
  t.push_back(Fixed("GS g", P({GS, 'g', '0'}), 6));
  t.push_back(Fixed("GS g", P({GS, 'g', '2'}), 6));
  t.push_back(Payload("GS '", P({GS, '\''}), 3, [](const uint8_t *h) { return 4 * uint64_t(h[2]); }));
  t.push_back(Payload("GS (", P({GS, '('}), 5, [](const uint8_t *h) { return LE16(h + 3); }));
  t.push_back(Payload("GS *", P({GS, '*'}), 4, [](const uint8_t *h) { return uint64_t(h[2]) * h[3] * 8; }));
  t.push_back(Payload("GS 8 L", P({GS, '8', 'L'}), 7, [](const uint8_t *h) { return LE32(h + 3); }));
  t.push_back(Payload("GS v 0", P({GS, 'v', '0'}), 8, [](const uint8_t *h) { return LE16(h + 4) * LE16(h + 6); }));
  t.push_back(Text("GS k", P({GS, 'k', {0, 6}}), 3, 255, "barcode data without its terminating 00"));
  t.push_back(Payload("GS k", P({GS, 'k', 97}), 7, [](const uint8_t *h) { return LE16(h + 5); }));  // QR
  t.push_back(Payload("GS k", P({GS, 'k', {65, 255}}), 4, [](const uint8_t *h) { return uint64_t(h[3]); }));
  t.push_back(Rejected("GS k", P({GS, 'k'}), 3, "unknown barcode type"));

  // DLE: real-time commands.
  t.push_back(Fixed("DLE EOT", P({DLE, 0x04}), 3));
  t.push_back(Fixed("DLE ENQ", P({DLE, 0x05, 0xFF}), 5));  // clear the buffer: FF 01 02
  t.push_back(Fixed("DLE ENQ", P({DLE, 0x05}), 3));
  t.push_back(Fixed("DLE DC4", P({DLE, 0x14, {1, 2}}), 5));
  t.push_back(Fixed("DLE DC4", P({DLE, 0x14, 7}), 4));
  t.push_back(Fixed("DLE DC4", P({DLE, 0x14, 8}), 10));
  t.push_back(Rejected("DLE DC4", P({DLE, 0x14}), 3, "unknown real-time function"));

  t.push_back(Fixed("DC2 T", P({DC2, 'T'}), 2));
  t.push_back(Fixed("DC2 #", P({DC2, '#'}), 3));

  // US: the vendor's framed functions, double QR, settings, black mark.
  t.push_back(Payload("US (", P({US, '('}), 5, [](const uint8_t *h) { return LE16(h + 3); }));
  // US Q n size, then n codes: x (2), length (2, big-endian), a, b, text.
  t.push_back(Records(
      "US Q", P({US, 'Q'}), 4, [](const uint8_t *h) { return size_t(h[2]); }, 6,
      [](const uint8_t *, const uint8_t *r) { return BE16(r + 2); }));
  // Ten header bytes, the slot count, the slots and their check byte.
  t.push_back(Payload("US S", P({US, 'S'}), 11, [](const uint8_t *h) { return uint64_t(h[10]) + 1; }));
  t.push_back(Fixed("US ESC US", P({US, ESC, US, 0x80}), 8));
  t.push_back(Fixed("US ESC US", P({US, ESC, US, 0x81}), 9));
  t.push_back(Rejected("US ESC US", P({US, ESC, US}), 4, "unknown configuration command"));
  t.push_back(Fixed("US c", P({US, 'c'}), 2));

  // SUB: the label language.
  for (int to : {0x00, 0x30, 0xFF}) t.push_back(Fixed("SUB FF", P({SUB, 0x0C, to}), 3));
  t.push_back(Rejected("SUB FF", P({SUB, 0x0C}), 3, "unknown label paper motion"));
  t.push_back(Fixed("label page begin", P({SUB, '[', 1}), 12));
  t.push_back(Fixed("label page print", P({SUB, 'O', 1}), 4));
  t.push_back(Text("label text", P({SUB, 'T', 1}), 11, kMaxInlineText, "label data without its terminating 00"));
  t.push_back(Text("label barcode", P({SUB, '0', 0}), 11, kMaxInlineText, "label data without its terminating 00"));
  t.push_back(Text("label QR code", P({SUB, '1', 0}), 11, kMaxInlineText, "label data without its terminating 00"));
  t.push_back(Text("label PDF417", P({SUB, '1', 1}), 12, kMaxInlineText, "label data without its terminating 00"));
  t.push_back(Fixed("label rectangle", P({SUB, '*', 0}), 12));
  t.push_back(Fixed("label box", P({SUB, '&', 1}), 14));
  t.push_back(Fixed("label line", P({SUB, '\\', 1}), 14));
  // x y w h 00 00, then h rows of (w + 7) / 8 bytes; or x y w h n32 and n bytes of JBIG data.
  t.push_back(Payload("label image", P({SUB, '!', 1}), 13,
                      [](const uint8_t *h) { return (LE16(h + 7) + 7) / 8 * LE16(h + 9); }));
  t.push_back(Payload("label JBIG image", P({SUB, '!', 0xFF}), 15, [](const uint8_t *h) { return LE32(h + 11); }));

  // A maintenance packet: a 12-byte header with its own check, then data.
  CommandShape packet = Payload("maintenance packet", P({ETX, {0, 0xFF}}), rw::kPacketHeaderSize,
                                [](const uint8_t *h) { return LE16(h + 8); });
  packet.check = [](const uint8_t *h) { return rw::ParsePacketHeader(h).has_value(); };
  t.push_back(packet);
  return t;
}

// The table's entries by introducer and second byte, in table order.
class Index {
 public:
  Index() : table_(Table()) {
    for (const CommandShape &s : table_)
      for (int b = s.pattern.bytes[1].lo; b <= s.pattern.bytes[1].hi; ++b)
        lists_[size_t(s.pattern.bytes[0].lo) * 256 + size_t(b)].push_back(&s);
  }
  const std::vector<const CommandShape *> &Candidates(uint8_t introducer, uint8_t second) const {
    return lists_[size_t(introducer) * 256 + second];
  }

 private:
  std::vector<CommandShape> table_;
  std::array<std::vector<const CommandShape *>, 32 * 256> lists_;
};

const Index &TheIndex() {
  static const Index index;
  return index;
}

// An unknown sequence takes its introducer and the byte after it, unless
// that byte begins a command itself; DLE and DC2 stand alone.
size_t UnknownLength(const uint8_t *p) {
  if (p[0] == DLE || p[0] == DC2 || p[0] == ETX) return 1;
  return BeginsCommand(p[1]) && p[1] != ETX ? 1 : 2;
}

}  // namespace

HeaderMatch MatchHeader(const uint8_t *p, size_t n) {
  if (n == 0) return {HeaderMatch::kNeed, 1};
  if (!BeginsCommand(p[0])) return {HeaderMatch::kUnknown, 1};
  if (n < 2) return {HeaderMatch::kNeed, 2};
  for (const CommandShape *s : TheIndex().Candidates(p[0], p[1])) {
    bool mismatch = false;
    for (size_t k = 2; k < s->pattern.length && !mismatch; ++k) {
      if (k >= n) return {HeaderMatch::kNeed, k + 1};
      mismatch = !s->pattern.bytes[k].Holds(p[k]);
    }
    if (mismatch) continue;
    if (n < s->header) return {HeaderMatch::kNeed, s->header};
    if (s->check && !s->check(p)) return {HeaderMatch::kUnknown, 1};
    return {HeaderMatch::kFound, s->header, s};
  }
  return {HeaderMatch::kUnknown, UnknownLength(p)};
}

Measured MeasureCommand(const uint8_t *p, size_t n) {
  const HeaderMatch match = MatchHeader(p, n);
  if (match.kind == HeaderMatch::kNeed) return {Measured::kNeed, match.size};
  if (match.kind == HeaderMatch::kUnknown) return {Measured::kUnknown, match.size};
  const CommandShape &s = *match.shape;
  const size_t header = s.header;
  auto command = [&](size_t length) { return Measured{Measured::kCommand, length, &s}; };
  auto refused = [&](size_t taken, uint64_t declared) { return Measured{Measured::kRefused, taken, &s, declared}; };
  switch (s.body) {
    case Body::kNone:
      return command(header);
    case Body::kPayload: {
      const uint64_t length = header + s.payload(p);
      if (length > kMaxCommandBytes) return refused(header, length);
      if (n < length) return {Measured::kNeed, size_t(length)};
      return command(size_t(length));
    }
    case Body::kText: {
      // The 00 may come after `textLimit` bytes; without it the command
      // ends after them.
      const size_t window = std::min(n - header, s.textLimit + 1);
      if (const void *end = std::memchr(p + header, 0, window))
        return command(size_t(static_cast<const uint8_t *>(end) - p) + 1);
      if (window <= s.textLimit) return {Measured::kNeed, n + 1};
      Measured m = command(header + s.textLimit);
      m.unterminated = true;
      return m;
    }
    case Body::kRecords: {
      uint64_t at = header;
      for (size_t i = 0, count = s.records(p); i < count; ++i) {
        const uint64_t recordEnd = at + s.recordHeader;
        if (n < recordEnd) return {Measured::kNeed, size_t(recordEnd)};
        const uint64_t end = recordEnd + s.recordPayload(p, p + at);
        if (end > kMaxCommandBytes) return refused(size_t(recordEnd), end);
        at = end;
      }
      if (n < at) return {Measured::kNeed, size_t(at)};
      return command(size_t(at));
    }
  }
  return command(header);
}

}  // namespace rwsim
