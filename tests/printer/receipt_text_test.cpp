// Receipt text: bytes pass through, wide text converts whole or not at all.
#include <string>
#include <vector>

#include "receipt_test_support.h"

namespace rw::test {
namespace {

using WideFn = int (*)(JX_HANDLE, const uint16_t *);

// Ties each wide-text printer to the bytes its two-unit test text must become in that encoding;
// the conversion, empty-text, null-text and dead-handle tests all share this table.
struct Encoding {
  const char *name;
  WideFn print;
  const char *zhongA;  // U+4E2D then "A"
};

const Encoding kEncodings[] = {
    {"UTF-8", JX_Pos_PrintTextInUTF8, "E4 B8 AD 41"},     {"GBK", JX_Pos_PrintTextInGBK, "D6 D0 41"},
    {"BIG5", JX_Pos_PrintTextInBIG5, "A4 A4 41"},         {"SHIFT-JIS", JX_Pos_PrintTextInShiftJIS, "92 86 41"},
    {"EUC-KR", JX_Pos_PrintTextInEUCKR, "F1 E9 41"},
};

TEST(ReceiptText, ConvertsToEachEncodingInOneWrite) {
  // The text is zero-terminated, since each wide printer reads up to the first zero unit. The
  // expected hex is checked as a single write, so the whole conversion must reach the port in one
  // call.
  const uint16_t text[] = {0x4E2D, 'A', 0};
  for (const auto &e : kEncodings) {
    SCOPED_TRACE(e.name);
    HexHandle hex;
    EXPECT_EQ(e.print(hex.get(), text), 1);
    EXPECT_EQ(hex.Writes(), std::vector<std::string>{e.zhongA});
  }
}

TEST(ReceiptText, StopsAtTheFirstZeroUnit) {
  // Units after the first zero are never read, so only 'A' (41) is sent.
  const uint16_t text[] = {'A', 0, 'B', 0};
  MemoryHandle mem;
  EXPECT_EQ(JX_Pos_PrintTextInGBK(mem.get(), text), 1);
  EXPECT_EQ(mem.Hex(), "41");
}

TEST(ReceiptText, SurrogatePairsReachUtf8) {
  // A high and a low surrogate together form one code point beyond the 16-bit range, which UTF-8
  // encodes as four bytes; converting either half alone would fail instead.
  const uint16_t grin[] = {0xD83D, 0xDE00, 0};
  MemoryHandle mem;
  EXPECT_EQ(JX_Pos_PrintTextInUTF8(mem.get(), grin), 1);
  EXPECT_EQ(mem.Hex(), "F0 9F 98 80");
}

// Each text starts with characters that would convert, so a partial send
// would show.
TEST(ReceiptText, UnconvertibleTextSendsNothing) {
  struct Case {
    const char *name;
    WideFn print;
    std::vector<uint16_t> text;
  };
  const Case cases[] = {
      {"hangul in BIG5", JX_Pos_PrintTextInBIG5, {'O', 'K', 0xAC00, 0}},
      {"emoji in GBK", JX_Pos_PrintTextInGBK, {'O', 'K', 0xD83D, 0xDE00, 0}},
      {"hangul in Shift-JIS", JX_Pos_PrintTextInShiftJIS, {'O', 'K', 0xAC00, 0}},
      {"lone surrogate in UTF-8", JX_Pos_PrintTextInUTF8, {'O', 'K', 0xD800, 'x', 0}},
      {"text ending in half a pair", JX_Pos_PrintTextInUTF8, {'O', 'K', 0xD83D, 0}},
      {"thai in EUC-KR", JX_Pos_PrintTextInEUCKR, {'O', 'K', 0x0E01, 0}},
  };
  // A memory handle records every byte, so a length of 0 after the failed call shows that the
  // convertible prefix "OK" was held back too.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MemoryHandle mem;
    EXPECT_EQ(c.print(mem.get(), c.text.data()), 0);
    EXPECT_EQ(mem.Length(), 0);
  }
}

TEST(ReceiptText, BytesPassThroughUnchanged) {
  MemoryHandle plain;
  // Plain text is sent as is: tab, newline and bytes above 0x7F reach the port unconverted.
  EXPECT_EQ(JX_Pos_PrintText(plain.get(), "Total\t9.90\n\x80\xFF"), 1);
  EXPECT_EQ(plain.Hex(), "54 6F 74 61 6C 09 39 2E 39 30 0A 80 FF");

  // Zeros inside the counted bytes are sent too, because the length, not a terminator, bounds the
  // data.
  const unsigned char withZeros[] = {0x00, 0x41, 0x00, 0x00};
  HexHandle bytes;
  EXPECT_EQ(JX_Pos_PrintTextInBytes(bytes.get(), withZeros, 4), 1);
  EXPECT_EQ(bytes.Writes(), std::vector<std::string>{"00 41 00 00"});
}

TEST(ReceiptText, EmptyTextSendsNothingAndSucceedsOnAnOpenPort) {
  const uint16_t empty[] = {0};
  HexHandle hex;
  EXPECT_EQ(JX_Pos_PrintText(hex.get(), ""), 1);
  EXPECT_EQ(JX_Pos_PrintTextInBytes(hex.get(), "x", 0), 1);
  for (const auto &e : kEncodings) EXPECT_EQ(e.print(hex.get(), empty), 1) << e.name;
  EXPECT_TRUE(hex.Writes().empty());

  // An empty call still needs an open port: the same empty text that succeeded above returns 0
  // here.
  MemoryHandle gone;
  gone.ClosePortOnly();
  EXPECT_EQ(JX_Pos_PrintText(gone.get(), ""), 0);
  EXPECT_EQ(JX_Pos_PrintTextInGBK(gone.get(), empty), 0);
}

TEST(ReceiptText, RefusesNullTextAndNegativeLengths) {
  // A null pointer is refused even with length 0, where no byte would be read.
  std::vector<CommandCase> cases = {
      {"null text", [](JX_HANDLE h) { return JX_Pos_PrintText(h, nullptr); }, {}},
      {"null bytes", [](JX_HANDLE h) { return JX_Pos_PrintTextInBytes(h, nullptr, 3); }, {}},
      {"null bytes, no length", [](JX_HANDLE h) { return JX_Pos_PrintTextInBytes(h, nullptr, 0); }, {}},
      {"negative length", [](JX_HANDLE h) { return JX_Pos_PrintTextInBytes(h, "abc", -1); }, {}},
  };
  // Each wide printer must also refuse a null text; ExpectRefused ignores the empty expected
  // writes.
  for (const auto &e : kEncodings)
    cases.push_back({e.name, [print = e.print](JX_HANDLE h) { return print(h, nullptr); }, {}});
  ExpectRefused(cases);
}

TEST(ReceiptText, RefusesDeadHandlesAndClosedPorts) {
  // Static so the capture-less lambdas below can use it, and so it outlives the cases that point
  // to it.
  static const uint16_t wide[] = {'A', 0};
  std::vector<CommandCase> cases = {
      {"text", [](JX_HANDLE h) { return JX_Pos_PrintText(h, "A"); }, {}},
      {"bytes", [](JX_HANDLE h) { return JX_Pos_PrintTextInBytes(h, "A", 1); }, {}},
  };
  for (const auto &e : kEncodings)
    cases.push_back({e.name, [print = e.print](JX_HANDLE h) { return print(h, wide); }, {}});
  ExpectDeadHandlesRefused(cases);
}

// Text that does not fit what the port takes is not reported as printed.
TEST(ReceiptText, ShortWriteIsAFailure) {
  // A capacity of 4 bytes cannot hold the 5 bytes of "Hello", so the write comes up short and the
  // call reports 0.
  MemoryHandle small(4);
  EXPECT_EQ(JX_Pos_PrintText(small.get(), "Hello"), 0);
}

}  // namespace
}  // namespace rw::test
