// What the receipt setters last told the printer about text and barcode
// geometry. Page mode reads it to size the text and symbols it places, since
// the printer itself cannot be asked. A field changes only after the command
// carrying the same value went out whole, and keeps the caller's value
// unmasked.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace rw {

// In the record's documented order.
enum class LayoutField : int {
  kBaselineOffset,  // dots page mode subtracts to turn a top edge into a baseline
  kLineHeight,
  kHorizontalScale,  // 0 = normal
  kVerticalScale,
  kAsciiRightSpacing,
  kKanjiLeftSpacing,
  kKanjiRightSpacing,
  kAsciiCharWidth,
  kAsciiCharHeight,
  kKanjiCharWidth,
  kKanjiCharHeight,
  kBarcodeUnitWidth,
  kBarcodeHeight,
  kBarcodeTextPosition,
  kBarcodeTextFont,
  kPageAreaLeft,
  kPageAreaTop,
  kPageAreaWidth,
  kPageAreaHeight,
  kPageDrawDirection,
  kCount
};

class TextLayoutState {
 public:
  static constexpr std::array<int32_t, static_cast<int>(LayoutField::kCount)> kInitial = {
      3, 32, 0, 0, 0, 0, 0, 12, 24, 24, 24, 2, 60, 2, 0, 0, 0, 0, 0, 0};

  TextLayoutState() {
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i].store(kInitial[i], std::memory_order_relaxed);
  }
  TextLayoutState(const TextLayoutState &) = delete;
  TextLayoutState &operator=(const TextLayoutState &) = delete;

  int32_t Get(LayoutField f) const { return fields_[Index(f)].load(std::memory_order_relaxed); }
  // Callers on different threads race by design: the last writer wins, but
  // no reader ever sees a torn value.
  void Set(LayoutField f, int32_t v) { fields_[Index(f)].store(v, std::memory_order_relaxed); }

 private:
  static size_t Index(LayoutField f) { return static_cast<size_t>(f); }
  std::array<std::atomic<int32_t>, static_cast<int>(LayoutField::kCount)> fields_;
};

}  // namespace rw
