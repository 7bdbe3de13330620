// Code 39, plain and full ASCII, with the optional modulo-43 check character.
#include "imaging/barcode_patterns.h"
#include "imaging/barcode_symbologies.h"

namespace rw {
namespace {

int Code39Value(char c) {
  size_t at = patterns::kCode39Charset.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

}  // namespace

std::optional<std::string> ValidateCode39(int symbology, std::string_view text) {
  std::string out;
  if (symbology == ROLLWISE_BARCODE_CODE39) {
    for (char c : text)
      if (Code39Value(c) < 0) return std::nullopt;
    return std::string(text);
  }
  if (symbology != ROLLWISE_BARCODE_CODE39_FULL_ASCII_CHECK && symbology != ROLLWISE_BARCODE_CODE39_FULL_ASCII)
    return std::nullopt;
  // Full ASCII goes through the standard pair table for every character,
  // '$' '/' '+' '%' included: written as themselves they would read back as
  // shift characters and change the text ("+A" would come out as "a").
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 128) return std::nullopt;
    out += patterns::kCode39FullAscii[byte];
  }
  if (symbology == ROLLWISE_BARCODE_CODE39_FULL_ASCII_CHECK) {
    int sum = 0;
    for (char c : out) sum += Code39Value(c);
    out += patterns::kCode39Charset[sum % 43];
  }
  return out;
}

void DrawCode39(std::string_view characters, BarRow &row) {
  auto character = [&row](std::string_view elements) {
    row.AddNarrowWide(elements);
    row.AddSpace(1);  // inter-character gap, kept after the stop character too
  };
  character(patterns::kCode39StartStop);
  for (char c : characters) character(patterns::kCode39[Code39Value(c)]);
  character(patterns::kCode39StartStop);
}

}  // namespace rw
