// Wide text to the printers' byte encodings.
#include <gtest/gtest.h>

#include <string>

#include "port/text_encoding.h"

namespace {

struct Case {
  const char *target;
  std::string zhong;  // U+4E2D
};

TEST(TextEncoding, KnownCharactersInEveryTarget) {
  const Case cases[] = {{"GBK", "\xD6\xD0"},
                        {"BIG5", "\xA4\xA4"},
                        {"SHIFT-JIS", "\x92\x86"},
                        {"EUC-KR", "\xF1\xE9"},
                        {"UTF-8", "\xE4\xB8\xAD"}};
  // Inputs end at a zero word. Plain A must give the single byte A in every target, and the empty
  // input gives an empty text, not nullopt.
  const uint16_t a[] = {0x41, 0}, zhong[] = {0x4E2D, 0}, empty[] = {0};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.target);
    EXPECT_EQ(rw::ConvertWideText(a, c.target), std::string("A"));
    EXPECT_EQ(rw::ConvertWideText(zhong, c.target), c.zhong);
    EXPECT_EQ(rw::ConvertWideText(empty, c.target), std::string());
  }
}

TEST(TextEncoding, FailuresGiveNothing) {
  // Each failure gives nullopt rather than partial text: a character BIG5 lacks, a lone high
  // surrogate, an unknown target and a null input.
  const uint16_t hangul[] = {0xAC00, 0}, lone[] = {0xD800, 0x41, 0}, a[] = {0x41, 0};
  EXPECT_FALSE(rw::ConvertWideText(hangul, "BIG5").has_value());
  EXPECT_FALSE(rw::ConvertWideText(lone, "UTF-8").has_value());
  EXPECT_FALSE(rw::ConvertWideText(a, "NO-SUCH-CODE").has_value());
  EXPECT_FALSE(rw::ConvertWideText(nullptr, "UTF-8").has_value());
}

TEST(TextEncoding, StopsAtTheFirstZeroAndKeepsSurrogatePairs) {
  // The zero in cut ends the input, so 0x43 is never read. The surrogate pair becomes one
  // four-byte UTF-8 sequence, not two.
  const uint16_t cut[] = {0x41, 0x42, 0, 0x43, 0}, smile[] = {0xD83D, 0xDE00, 0};
  EXPECT_EQ(rw::ConvertWideText(cut, "UTF-8"), std::string("AB"));
  EXPECT_EQ(rw::ConvertWideText(smile, "UTF-8"), std::string("\xF0\x9F\x98\x80"));
}

}  // namespace
