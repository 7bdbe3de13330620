// Codabar.
#include "imaging/barcode_patterns.h"
#include "imaging/barcode_symbologies.h"

namespace rw {
namespace {

bool IsStartStop(char c) { return c >= 'A' && c <= 'D'; }

}  // namespace

std::optional<std::string> ValidateCodabar(std::string_view text) {
  for (char c : text)
    if (patterns::kCodabarCharset.find(c) == std::string_view::npos) return std::nullopt;
  std::string out(text);
  if (!IsStartStop(out.front())) out.insert(out.begin(), 'A');
  if (out.size() == 1 || !IsStartStop(out.back())) out.push_back('A');
  // A start/stop character inside the data would end the symbol there for
  // a reader, which would then report a shorter text.
  for (size_t i = 1; i + 1 < out.size(); ++i)
    if (IsStartStop(out[i])) return std::nullopt;
  return out;
}

void DrawCodabar(std::string_view characters, BarRow &row) {
  for (char c : characters) {
    row.AddNarrowWide(patterns::kCodabar[patterns::kCodabarCharset.find(c)]);
    row.AddSpace(1);
  }
}

}  // namespace rw
