// The size-then-fill pairs (QR width then pixels, barcode width then
// pixels, JBIG length then bytes): what they give is recorded as checksums,
// and must come out the same through the pair, through the fill call alone,
// and when the caller changes its input in place between the two calls.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "rollwise.h"

namespace {

// These are the colours passed to every fill call; the recorded checksums depend on them.
constexpr uint32_t kLight = 0xFFFFFFFFu;
constexpr uint32_t kDark = 0xFF000000u;

template <class T>
uint32_t Crc(const std::vector<T> &v) {
  // Hashes the vector's raw bytes, so uint32_t pixels enter in their in-memory byte order.
  return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(v.data()), uInt(v.size() * sizeof(T))));
}

// Runs `fn` on a thread of its own, where no earlier call has left anything.
template <class Fn>
void OnFreshThread(Fn fn) {
  // The join makes fn's writes to captured variables visible to the caller before anything is
  // checked.
  std::thread(fn).join();
}

// Bytes 1 to 255, none of them NUL.
std::string Text(size_t n) {
  std::string s;
  // For example, i = 0 gives 2 and i = 1 gives 39.
  for (size_t i = 0; i < n; ++i) s += char((i * 37 + 1) % 255 + 1);
  return s;
}

struct QrPicture {
  int width = 0;
  std::vector<uint32_t> pixels;
};

QrPicture QrPair(const char *text, int version, int level) {
  QrPicture q;
  // The capacity is passed in bytes, four per pixel. A non-positive width, a failed fill, or a
  // size other than width x width leaves width 0 as the failure mark.
  q.width = JX_Qrcode_GetQrcodeWidth(text, version, level);
  q.pixels.assign(size_t(q.width) * size_t(q.width), 0);
  int w = 0, h = 0;
  if (q.width <= 0 || JX_Qrcode_GetQrcodeRGBAData(text, version, level, kLight, kDark, q.pixels.data(),
                                                  int(q.pixels.size() * 4), &w, &h) != 1 ||
      w != q.width || h != q.width) {
    q.width = 0;
  }
  return q;
}

// Sizes the buffer from the caller's expected module count without any width call, and takes the
// width from the fill's own output.
QrPicture QrFillAlone(const char *text, int version, int level, int modules) {
  QrPicture q;
  q.pixels.assign(size_t(modules) * size_t(modules), 0);
  int h = 0;
  if (JX_Qrcode_GetQrcodeRGBAData(text, version, level, kLight, kDark, q.pixels.data(), int(q.pixels.size() * 4),
                                  &q.width, &h) != 1) {
    q.width = 0;
  }
  return q;
}

TEST(SizeThenFill, QrCodesAsRecorded) {
  struct Case {
    std::string text;
    int version, level;
    int width;
    uint32_t crc;
  } cases[] = {
      {"12345", 0, 0, 21, 0x653b5cca},          {"hello, printer", 3, 1, 29, 0x9c5027b6},
      {Text(50), 0, 2, 37, 0x6f3aa39d},         {Text(500), 0, 3, 113, 0x60e57f84},
      {Text(1000), 7, 0, 105, 0xcbca600f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text.size());
    // Both the pair on the test thread and the fill alone on a fresh thread must give the recorded
    // width and checksum.
    const QrPicture pair = QrPair(c.text.c_str(), c.version, c.level);
    EXPECT_EQ(pair.width, c.width);
    EXPECT_EQ(Crc(pair.pixels), c.crc);
    QrPicture alone;
    OnFreshThread([&] { alone = QrFillAlone(c.text.c_str(), c.version, c.level, c.width); });
    EXPECT_EQ(alone.width, c.width);
    EXPECT_EQ(Crc(alone.pixels), c.crc);
  }
}

TEST(SizeThenFill, QrTextChangedBetweenTheCalls) {
  // The same buffer holds another text by the time the pixels are asked
  // for: 20 bytes need version 2 where the 17 before fitted version 1.
  std::string buffer(17, 'a');
  // The last width call on the test thread sees 17 bytes. The fill made later on that same thread,
  // after the text has grown, must still give the 25-module symbol that a fresh pair gives.
  ASSERT_EQ(JX_Qrcode_GetQrcodeWidth(buffer.c_str(), 0, 0), 21);
  buffer.append(3, 'b');
  QrPicture expected;
  OnFreshThread([&] { expected = QrPair(buffer.c_str(), 0, 0); });
  ASSERT_EQ(expected.width, 25);
  EXPECT_EQ(QrFillAlone(buffer.c_str(), 0, 0, 25).pixels, expected.pixels);
  // Same length, one byte different, and other arguments changed.
  ASSERT_EQ(JX_Qrcode_GetQrcodeWidth(buffer.c_str(), 0, 0), 25);
  // The length stays the same but one byte changes, so a fill that returned what the last width
  // call saw would give the old symbol.
  buffer[3] = 'z';
  OnFreshThread([&] { expected = QrPair(buffer.c_str(), 0, 0); });
  EXPECT_EQ(QrFillAlone(buffer.c_str(), 0, 0, 25).pixels, expected.pixels);
  // Level 1 keeps 25 modules for this text but must produce different pixels.
  EXPECT_EQ(QrFillAlone(buffer.c_str(), 0, 1, 25).width, 25);
  EXPECT_NE(QrFillAlone(buffer.c_str(), 0, 1, 25).pixels, expected.pixels) << "level M is another symbol";
}

struct BarcodeCase {
  int symbology, unit, height;
  const char *text;
  int width;
  uint32_t crc;
};

std::vector<uint32_t> BarcodePixels(const BarcodeCase &c, int width, bool askWidthFirst) {
  // With askWidthFirst, the width call must agree before any fill. The buffer holds width x height
  // pixels, with the capacity given in bytes, and any mismatch yields an empty vector, whose
  // checksum then differs.
  if (askWidthFirst && JX_Barcode_GetBarcodeWidth(c.symbology, c.unit, c.text) != width) return {};
  std::vector<uint32_t> pixels(size_t(width) * size_t(c.height));
  int w = 0, h = 0;
  if (JX_Barcode_GetBarcodeRGBAData(c.symbology, c.unit, c.height, kLight, kDark, c.text, pixels.data(),
                                    int(pixels.size() * 4), &w, &h) != 1 ||
      w != width || h != c.height) {
    return {};
  }
  return pixels;
}

TEST(SizeThenFill, BarcodesAsRecorded) {
  const BarcodeCase cases[] = {
      {8, 2, 12, "RW-2024/0042-Receipt", 510, 0x68346404}, {2, 3, 12, "590123412345", 285, 0x93f8dfb5},
      {4, 1, 12, "ROLLWISE-42", 208, 0x4e29b3b6},          {28, 2, 30, "1234567890123", 330, 0x938efc1c},
      {9, 1, 12, "123-45", 88, 0xd046260a},                {10, 2, 12, "1234", 146, 0xb48f31ac},
      {1, 2, 12, "012345", 102, 0x9df44a60},               {7, 1, 12, "Code 93!", 145, 0xba3c6921},
      {6, 2, 12, "A40156B", 176, 0x8a4d0be2},
  };
  for (const BarcodeCase &c : cases) {
    SCOPED_TRACE(c.symbology);
    EXPECT_EQ(Crc(BarcodePixels(c, c.width, true)), c.crc);
    std::vector<uint32_t> alone;
    OnFreshThread([&] { alone = BarcodePixels(c, c.width, false); });
    EXPECT_EQ(Crc(alone), c.crc);
  }
  // Text and unit changed in place between the calls.
  char text[] = "12345678";
  ASSERT_EQ(JX_Barcode_GetBarcodeWidth(8, 1, text), 79);
  // Changes the text in place after its width was asked, keeping its length of eight.
  text[6] = 'A';
  std::vector<uint32_t> expected;
  const BarcodeCase changed{8, 1, 4, text, 0, 0};
  // The expected pixels come from a fresh thread that asks the width of the changed text first.
  OnFreshThread([&] { expected = BarcodePixels(changed, JX_Barcode_GetBarcodeWidth(8, 1, text), true); });
  ASSERT_FALSE(expected.empty());
  // With a height of 4, pixels / 4 is the width. The fill alone on the test thread must match,
  // even though its last width call saw the old text.
  EXPECT_EQ(BarcodePixels(changed, int(expected.size() / 4), false), expected);
  ASSERT_EQ(JX_Barcode_GetBarcodeWidth(8, 1, text), int(expected.size() / 4));
  // Unit 2 must give twice the unit-1 width, since pixels / 2 is 2 x pixels / 4.
  EXPECT_EQ(JX_Barcode_GetBarcodeWidth(8, 2, text), int(expected.size() / 2));
}

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  // The value is shifted right by 3 and truncated to a byte, so i = 1 gives 20 >> 3 = 2.
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * i * 7 + i * 13) >> 3);
  return v;
}

struct JbigCase {
  int width, height, stride, format, method;
  int length;
  uint32_t crc;
};

std::vector<uint8_t> JbigBytes(const std::vector<uint8_t> &pixels, const JbigCase &c, int length) {
  // The buffer is exactly length bytes, and any return other than length yields an empty vector.
  std::vector<uint8_t> out(static_cast<size_t>(length));
  const int n = JX_Image_GetCompressToJBIGDataBytes(pixels.data(), int(pixels.size()), c.width, c.height, c.stride,
                                                    c.format, c.method, out.data(), length);
  if (n != length) return {};
  return out;
}

int JbigLength(const std::vector<uint8_t> &pixels, const JbigCase &c) {
  return JX_Image_GetCompressToJBIGDataLength(pixels.data(), int(pixels.size()), c.width, c.height, c.stride, c.format,
                                              c.method);
}

TEST(SizeThenFill, JbigAsRecorded) {
  const JbigCase cases[] = {
      {576, 64, 72, 1, 0, 4060, 0x3dc56584}, {100, 10, 13, 2, 0, 157, 0xf5689508}, {37, 21, 40, 3, 0, 117, 0x8681f4e7},
      {37, 21, 40, 3, 1, 112, 0x38c960ae},   {37, 21, 40, 3, 2, 122, 0xe25c12db},  {45, 29, 180, 7, 2, 173, 0xdf1eb1a3},
      {20, 20, 61, 5, 0, 68, 0x9577559d},
  };
  for (const JbigCase &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " format " + std::to_string(c.format));
    // Each picture is stride x height bytes, so the stride, not the width, sets the byte count the
    // caller claims.
    const auto pixels = Pattern(size_t(c.stride) * size_t(c.height));
    EXPECT_EQ(JbigLength(pixels, c), c.length);
    EXPECT_EQ(Crc(JbigBytes(pixels, c, c.length)), c.crc);
    std::vector<uint8_t> alone;
    OnFreshThread([&] { alone = JbigBytes(pixels, c, c.length); });
    EXPECT_EQ(Crc(alone), c.crc);
  }
}

TEST(SizeThenFill, JbigPixelsChangedBetweenTheCalls) {
  const JbigCase c{64, 16, 64, 3, 0, 0, 0};
  std::vector<uint8_t> pixels(64 * 16, 255);  // white
  const int whiteLength = JbigLength(pixels, c);
  ASSERT_GT(whiteLength, 20);
  // The same buffer changes after its white length was taken, so the data differs between a length
  // call and a later fill.
  for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 0;  // the same buffer, now speckled
  int length = 0;
  std::vector<uint8_t> expected;
  // The speckled picture's length and bytes are taken on a fresh thread, where no earlier call
  // ran.
  OnFreshThread([&] {
    length = JbigLength(pixels, c);
    expected = JbigBytes(pixels, c, length);
  });
  ASSERT_NE(length, whiteLength);
  // The fill on the test thread, whose last length call saw the white picture, must agree with the
  // fresh thread's result.
  EXPECT_EQ(JbigBytes(pixels, c, length), expected);
  // The caller's count of its bytes matters too: short of stride x height
  // nothing is read, whatever was asked before.
  ASSERT_EQ(JbigLength(pixels, c), length);
  std::vector<uint8_t> out(static_cast<size_t>(length));
  // A length call has just succeeded for this buffer, yet a claim of one byte fewer than 64 x 16 =
  // 1024 makes the fill return 0.
  EXPECT_EQ(JX_Image_GetCompressToJBIGDataBytes(pixels.data(), int(pixels.size()) - 1, c.width, c.height, c.stride,
                                                c.format, c.method, out.data(), length),
            0);
  // And a different binarization of the same pixels is another picture.
  const JbigCase diffused{64, 16, 64, 3, 2, 0, 0};
  std::vector<uint8_t> diffusedBytes;
  // Method 2's bytes are recorded on a fresh thread. The test thread then asks for the method-0
  // length again before its own method-2 fill, which must still give the diffused bytes.
  OnFreshThread([&] { diffusedBytes = JbigBytes(pixels, diffused, JbigLength(pixels, diffused)); });
  ASSERT_FALSE(diffusedBytes.empty());
  ASSERT_EQ(JbigLength(pixels, c), length);
  EXPECT_EQ(JbigBytes(pixels, diffused, int(diffusedBytes.size())), diffusedBytes);
}

}  // namespace
