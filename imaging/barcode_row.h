// One row of a one-dimensional barcode: alternating bar and space runs,
// measured in dots, at most kMaxBarcodeDots wide. Encoders append elements;
// the first element that would end past the limit spoils the row, so an
// encoder never has to check widths itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rw {

inline constexpr int kMaxBarcodeDots = 2000;

class BarRow {
 public:
  explicit BarRow(int unit) : unit_(unit) {}

  int Unit() const { return unit_; }
  // Width in dots, or 0 once the row is spoiled.
  int Width() const { return ok_ ? width_ : 0; }

  // Appends `dots` dots of bar or space; runs of one colour merge.
  void Add(bool bar, int dots) {
    if (!ok_ || dots <= 0) return;
    if (dots > kMaxBarcodeDots - width_) {
      ok_ = false;
      return;
    }
    if (count_ == 0 && !bar) runs_[count_++] = 0;  // rows always begin with a bar run
    if (count_ > 0 && Colour(count_ - 1) == bar) {
      runs_[count_ - 1] = static_cast<uint16_t>(runs_[count_ - 1] + dots);
    } else {
      runs_[count_++] = static_cast<uint16_t>(dots);
    }
    width_ += dots;
  }

  // Modules written as in the standards' module tables: '1' bar, '0' space,
  // each one unit wide.
  void AddModules(std::string_view modules) {
    for (char m : modules) Add(m == '1', unit_);
  }

  // Element widths in modules ("3211"), alternating from `bar_first`.
  void AddWidths(std::string_view widths, bool bar_first = true) {
    bool bar = bar_first;
    for (char w : widths) {
      Add(bar, (w - '0') * unit_);
      bar = !bar;
    }
  }

  // Narrow/wide elements ("NWNNWNWNN"), bar first; wide is three units.
  void AddNarrowWide(std::string_view elements) {
    bool bar = true;
    for (char e : elements) {
      Add(bar, (e == 'W' ? 3 : 1) * unit_);
      bar = !bar;
    }
  }
  void AddSpace(int modules) { Add(false, modules * unit_); }
  void AddBar(int modules) { Add(true, modules * unit_); }

  // Runs alternate bar, space, bar, ... starting with a bar run (which is
  // empty when the row starts with a space).
  size_t RunCount() const { return count_; }
  int Run(size_t i) const { return runs_[i]; }
  static bool Colour(size_t i) { return i % 2 == 0; }

  // Whether dot x is part of a bar (for tests and slow paths).
  bool IsBar(int x) const {
    for (size_t i = 0; i < count_; ++i) {
      if (x < runs_[i]) return Colour(i);
      x -= runs_[i];
    }
    return false;
  }

 private:
  int unit_;
  bool ok_ = true;
  int width_ = 0;
  size_t count_ = 0;
  std::array<uint16_t, kMaxBarcodeDots + 1> runs_{};
};

}  // namespace rw
