// JPEG: what the general decoder needs so that it writes every pixel from
// what the file holds. It allocates the component planes (and a progressive
// picture's coefficients) uninitialised and fills them block by block from
// the scans; a component no scan starts, or a restart interval whose scan
// ends before its marker, leaves blocks as the allocator gave them. Its
// quantisation and Huffman tables are uninitialised too until the file
// defines them, and a scan decoded with one it never defined reads that
// memory (and can trip the decoder's own assertion, which ends the process).
// Running out of entropy data within a scan is filled with zero bits, so the
// scan must at least hold the shortest code of every block for the cost to
// follow the data's size.
#include <algorithm>
#include <array>

#include "base/byte_order.h"
#include "imaging/image_completeness.h"

namespace rw {
namespace {

struct Component {
  int id = 0;
  int h = 1, v = 1;  // sampling factors
  int quantisation = 0;
  int dcTable = 0, acTable = 0;  // as the latest scan holding it selects
  bool started = false;
};

// Which of the four quantisation tables and four DC and AC Huffman tables
// the file has defined so far.
struct Tables {
  std::array<bool, 4> quantisation{}, dc{}, ac{};
};

// DQT body: (precision and table number, then 64 entries of 1 or 2 bytes)...
bool ReadQuantisationTables(const uint8_t *p, size_t length, Tables &t) {
  size_t at = 0;
  while (at < length) {
    const int precision = p[at] >> 4, table = p[at] & 15;
    if (precision > 1 || table > 3) return false;
    const size_t size = 1 + 64 * size_t(precision + 1);
    if (length - at < size) return false;
    t.quantisation[table] = true;
    at += size;
  }
  return true;
}

// DHT body: (class and table number, 16 code counts, the values)...
bool ReadHuffmanTables(const uint8_t *p, size_t length, Tables &t) {
  size_t at = 0;
  while (at < length) {
    if (length - at < 17) return false;
    const int tableClass = p[at] >> 4, table = p[at] & 15;
    if (tableClass > 1 || table > 3) return false;
    size_t values = 0;
    for (int i = 1; i <= 16; ++i) values += p[at + i];
    if (length - at - 17 < values) return false;
    (tableClass == 0 ? t.dc : t.ac)[table] = true;
    at += 17 + values;
  }
  return true;
}

struct Frame {
  bool seen = false;
  bool progressive = false;
  uint64_t width = 0, height = 0;
  int hMax = 1, vMax = 1;
  std::array<Component, 4> components;
  int count = 0;

  uint64_t McusAcross() const { return (width + 8 * hMax - 1) / (8 * hMax); }
  uint64_t McusDown() const { return (height + 8 * vMax - 1) / (8 * vMax); }
  // A scan of one component codes just the blocks its samples cover.
  uint64_t BlocksOf(const Component &c) const {
    const uint64_t across = (width * c.h + hMax - 1) / hMax, down = (height * c.v + vMax - 1) / vMax;
    return ((across + 7) / 8) * ((down + 7) / 8);
  }
};

bool IsDecodedFrame(uint8_t marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }

// SOF body: precision, height, width, components (id, sampling, table).
bool ReadFrame(const uint8_t *p, size_t length, uint8_t marker, Frame &f) {
  if (length < 6 || p[0] != 8) return false;
  f.height = Be16(p + 1);
  f.width = Be16(p + 3);
  f.count = p[5];
  if (f.width == 0 || f.height == 0 || (f.count != 1 && f.count != 3 && f.count != 4)) return false;
  if (length != 6 + 3 * size_t(f.count)) return false;
  for (int i = 0; i < f.count; ++i) {
    Component &c = f.components[i];
    c.id = p[6 + 3 * i];
    c.h = p[7 + 3 * i] >> 4;
    c.v = p[7 + 3 * i] & 15;
    c.quantisation = p[8 + 3 * i];
    if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantisation > 3) return false;
    f.hMax = std::max(f.hMax, c.h);
    f.vMax = std::max(f.vMax, c.v);
  }
  f.seen = true;
  f.progressive = marker == 0xC2;
  return true;
}

struct Scan {
  std::array<int, 4> members{};  // indices into the frame's components
  int count = 0;
  bool startsCoefficients = false;  // DC coefficients, first pass
  bool usesDcTables = false, usesAcTables = false;
};

// SOS body: component count, (id, tables) per component, Ss, Se, Ah Al.
bool ReadScan(const uint8_t *p, size_t length, Frame &f, Scan &s) {
  if (length < 1) return false;
  s.count = p[0];
  if (s.count < 1 || s.count > f.count || length != 1 + 2 * size_t(s.count) + 3) return false;
  for (int i = 0; i < s.count; ++i) {
    int which = 0;
    while (which < f.count && f.components[which].id != p[1 + 2 * i]) ++which;
    if (which == f.count) return false;
    s.members[i] = which;
    f.components[which].dcTable = p[2 + 2 * i] >> 4;
    f.components[which].acTable = p[2 + 2 * i] & 15;
    if (f.components[which].dcTable > 3 || f.components[which].acTable > 3) return false;
  }
  const uint8_t spectralStart = p[1 + 2 * s.count], approximationHigh = p[3 + 2 * s.count] >> 4;
  s.startsCoefficients = spectralStart == 0 && approximationHigh == 0;
  // A sequential scan codes both; a progressive one codes the first DC pass
  // or AC coefficients, and its DC refinement bits are not Huffman coded.
  s.usesDcTables = !f.progressive || s.startsCoefficients;
  s.usesAcTables = !f.progressive || spectralStart > 0;
  return true;
}

bool TablesDefinedFor(const Frame &f, const Scan &s, const Tables &t) {
  for (int i = 0; i < s.count; ++i) {
    const Component &c = f.components[s.members[i]];
    if (!t.quantisation[c.quantisation]) return false;
    if (s.usesDcTables && !t.dc[c.dcTable]) return false;
    if (s.usesAcTables && !t.ac[c.acTable]) return false;
  }
  return true;
}

// The entropy-coded data after a scan header, up to the marker that ends it.
struct EntropyData {
  uint64_t bytes = 0;     // a stuffed FF 00 counts as the one byte it stands for
  uint64_t restarts = 0;  // RST0..RST7 markers within it
  size_t end = 0;         // where the ending marker's FF is
  bool ended = false;     // false when the data runs out first
};

EntropyData ReadEntropyData(std::span<const uint8_t> d, size_t pos) {
  EntropyData e;
  for (; pos < d.size(); ++pos) {
    if (d[pos] != 0xFF) {
      ++e.bytes;
      continue;
    }
    size_t next = pos + 1;
    while (next < d.size() && d[next] == 0xFF) ++next;  // fill bytes
    if (next == d.size()) break;
    if (d[next] == 0x00) {
      ++e.bytes;
    } else if (d[next] >= 0xD0 && d[next] <= 0xD7) {
      ++e.restarts;
    } else {
      e.end = pos;
      e.ended = true;
      return e;
    }
    pos = next;
  }
  return e;
}

// A scan's blocks (what its codes must cover) and its MCUs (what restart
// intervals count).
struct ScanSize {
  uint64_t blocks = 0;
  uint64_t mcus = 0;
};

ScanSize SizeOf(const Frame &f, const Scan &s) {
  if (s.count == 1) {
    const uint64_t blocks = f.BlocksOf(f.components[s.members[0]]);
    return {blocks, blocks};
  }
  const uint64_t mcus = f.McusAcross() * f.McusDown();
  uint64_t perMcu = 0;
  for (int i = 0; i < s.count; ++i) perMcu += uint64_t(f.components[s.members[i]].h) * f.components[s.members[i]].v;
  return {mcus * perMcu, mcus};
}

// Every block of a sequential scan codes a DC difference and ends its AC
// coefficients, each at least one bit; a progressive first DC pass codes
// the difference alone. Later progressive passes can cover a whole run of
// blocks with one code and have no floor.
uint64_t ShortestBitsPerBlock(const Frame &f, const Scan &s) {
  if (!f.progressive) return 2;
  return s.startsCoefficients ? 1 : 0;
}

}  // namespace

bool JpegHoldsEveryPixel(std::span<const uint8_t> d) {
  const size_t size = d.size();
  if (size < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
  Frame frame;
  Tables tables;
  uint64_t restartInterval = 0;
  size_t pos = 2;
  for (;;) {
    if (pos >= size) return false;  // no end-of-image marker: the file was cut
    if (d[pos] != 0xFF) {
      // Stray bytes between segments are skipped only before the frame.
      if (frame.seen) return false;
      ++pos;
      continue;
    }
    while (pos < size && d[pos] == 0xFF) ++pos;
    if (pos >= size) return false;
    const uint8_t marker = d[pos++];
    if (marker == 0xD9) break;
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) return false;
    if (size - pos < 2) return false;
    const size_t length = Be16(d.data() + pos);
    if (length < 2 || size - pos < length) return false;
    const uint8_t *body = d.data() + pos + 2;
    pos += length;

    if (IsDecodedFrame(marker)) {
      if (frame.seen || !ReadFrame(body, length - 2, marker, frame)) return false;
    } else if (marker == 0xDD) {
      if (length < 4) return false;
      restartInterval = Be16(body);
    } else if (marker == 0xDB) {
      if (!ReadQuantisationTables(body, length - 2, tables)) return false;
    } else if (marker == 0xC4) {
      if (!ReadHuffmanTables(body, length - 2, tables)) return false;
    } else if (marker == 0xDA) {
      Scan scan;
      if (!frame.seen || !ReadScan(body, length - 2, frame, scan) || !TablesDefinedFor(frame, scan, tables)) {
        return false;
      }
      const EntropyData data = ReadEntropyData(d, pos);
      if (!data.ended) return false;
      const ScanSize scanSize = SizeOf(frame, scan);
      if (restartInterval > 0) {
        const uint64_t intervals = (scanSize.mcus + restartInterval - 1) / restartInterval;
        if (data.restarts + 1 < intervals) return false;
      }
      if (data.bytes * 8 < scanSize.blocks * ShortestBitsPerBlock(frame, scan)) return false;
      if (scan.startsCoefficients) {
        for (int i = 0; i < scan.count; ++i) frame.components[scan.members[i]].started = true;
      }
      pos = data.end;
    }
    // Application data and comments are the decoder's business.
  }
  if (!frame.seen) return false;
  for (int i = 0; i < frame.count; ++i) {
    if (!frame.components[i].started) return false;
  }
  return true;
}

}  // namespace rw
