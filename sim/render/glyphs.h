// Character cells drawn with FreeType from the Debian fonts: DejaVu Sans
// Mono for half-width characters, WenQuanYi Micro Hei for full-width
// (CJK) ones, each font standing in for the other where it lacks a glyph.
// Glyphs are rendered as 1-bit outlines, like a printer's bitmap font, and
// kept in a cache shared by the process (behind a lock) with a copy per
// source in front of it, so each distinct cell is rendered once.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "sim/render/bitmap.h"

namespace rwsim {

class GlyphSource {
 public:
  GlyphSource();
  ~GlyphSource();
  GlyphSource(const GlyphSource &) = delete;
  GlyphSource &operator=(const GlyphSource &) = delete;

  // `cp` drawn into a cell of the given size (at most 1023 x 1023 dots). A
  // character that no font has becomes a hollow box.
  const Bitmap &Cell(char32_t cp, int cellWidth, int cellHeight, bool fullWidth);
  bool HasFonts() const;

 private:
  Bitmap Render(char32_t cp, int cellWidth, int cellHeight, bool fullWidth);

  struct Fonts;
  Fonts *fonts_;  // shared by every GlyphSource of the process
  std::unordered_map<uint64_t, Bitmap> cache_;
  size_t cachedDots_ = 0;
};

}  // namespace rwsim
