#include "sim/render/glyphs.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <mutex>

namespace rwsim {
namespace {

// A hostile stream can ask for many characters in many sizes; a cache
// starts over rather than hold more dots than this.
constexpr size_t kMaxCachedDots = size_t(8) << 20;

size_t Dots(const Bitmap &cell) { return size_t(cell.Width()) * cell.Height(); }

const char *const kHalfWidthFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};
const char *const kFullWidthFonts[] = {
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
};

}  // namespace

// Opening the fonts costs milliseconds, so the faces are opened once and
// shared by every engine of the process; a FreeType face is not safe for
// concurrent use, so rendering a glyph takes the lock.
struct GlyphSource::Fonts {
  std::mutex lock;
  std::unordered_map<uint64_t, Bitmap> rendered;  // cells rendered so far, by every engine
  size_t renderedDots = 0;
  FT_Library library = nullptr;
  FT_Face halfWidth = nullptr;
  FT_Face fullWidth = nullptr;

  Fonts() {
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return;
    }
    halfWidth = Open({kHalfWidthFonts[0], kHalfWidthFonts[1]});
    fullWidth = Open({kFullWidthFonts[0], kFullWidthFonts[1]});
  }
  ~Fonts() {
    if (halfWidth) FT_Done_Face(halfWidth);
    if (fullWidth) FT_Done_Face(fullWidth);
    if (library) FT_Done_FreeType(library);
  }
  FT_Face Open(std::initializer_list<const char *> paths) {
    for (const char *path : paths) {
      FT_Face face = nullptr;
      if (FT_New_Face(library, path, 0, &face) == 0) return face;
    }
    return nullptr;
  }
  // Never destroyed: an engine still rendering on another thread while the
  // process exits must not find the faces gone.
  static Fonts &Shared() {
    static Fonts *fonts = new Fonts;
    return *fonts;
  }
};

GlyphSource::GlyphSource() : fonts_(&Fonts::Shared()) {}

GlyphSource::~GlyphSource() = default;

bool GlyphSource::HasFonts() const { return fonts_->halfWidth || fonts_->fullWidth; }

const Bitmap &GlyphSource::Cell(char32_t cp, int cellWidth, int cellHeight, bool fullWidth) {
  cellWidth = std::clamp(cellWidth, 1, 1023);
  cellHeight = std::clamp(cellHeight, 1, 1023);
  const uint64_t key = (uint64_t(cp) << 21) | (uint64_t(cellWidth) << 11) |
                       (uint64_t(cellHeight) << 1) | (fullWidth ? 1 : 0);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;
  Bitmap cell;
  {
    std::lock_guard<std::mutex> hold(fonts_->lock);
    auto shared = fonts_->rendered.find(key);
    if (shared != fonts_->rendered.end()) {
      cell = shared->second;
    } else {
      cell = Render(cp, cellWidth, cellHeight, fullWidth);
      if (fonts_->renderedDots + Dots(cell) > kMaxCachedDots) {
        fonts_->rendered.clear();
        fonts_->renderedDots = 0;
      }
      fonts_->rendered.emplace(key, cell);
      fonts_->renderedDots += Dots(cell);
    }
  }
  if (cachedDots_ + Dots(cell) > kMaxCachedDots) {
    cache_.clear();
    cachedDots_ = 0;
  }
  cachedDots_ += Dots(cell);
  return cache_.emplace(key, std::move(cell)).first->second;
}

// Called with the fonts' lock held.
Bitmap GlyphSource::Render(char32_t cp, int w, int h, bool fullWidth) {
  Bitmap cell(w, h);
  if (cp == U' ' || cp == 0x3000 || cp == 0xA0) return cell;

  FT_Face order[2] = {fullWidth ? fonts_->fullWidth : fonts_->halfWidth,
                      fullWidth ? fonts_->halfWidth : fonts_->fullWidth};
  FT_Face face = nullptr;
  FT_UInt index = 0;
  for (FT_Face candidate : order) {
    if (!candidate) continue;
    index = FT_Get_Char_Index(candidate, FT_ULong(cp));
    if (index) {
      face = candidate;
      break;
    }
  }
  if (!face) {
    // The printer's sign for a character it cannot print: a hollow box.
    const int x0 = w / 6, x1 = w - w / 6, y0 = h / 6, y1 = h - h / 8;
    cell.Fill(x0, y0, x1, y0 + 1, Paint::kBlack);
    cell.Fill(x0, y1 - 1, x1, y1, Paint::kBlack);
    cell.Fill(x0, y0, x0 + 1, y1, Paint::kBlack);
    cell.Fill(x1 - 1, y0, x1, y1, Paint::kBlack);
    return cell;
  }

  // Sizes chosen so that a 12 x 24 cell holds a DejaVu Sans Mono glyph of
  // 20 pixels (advance 0.6 em) and a 24 x 24 cell a CJK glyph of 22.
  const double pixels = fullWidth ? std::min(w, h) * 0.92 : std::min(w / 0.6, h * 0.84);
  const int baseline = int(std::lround(h * (fullWidth ? 0.86 : 0.79)));
  if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(4L, std::lround(pixels)))) != 0) return cell;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return cell;

  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap &bm = slot->bitmap;
  const int advance = int(slot->advance.x >> 6);
  const int left = advance <= w ? (w - advance) / 2 + slot->bitmap_left : (w - int(bm.width)) / 2;
  const int top = baseline - slot->bitmap_top;
  if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return cell;
  for (unsigned r = 0; r < bm.rows; ++r) {
    const unsigned char *row = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
    for (unsigned c = 0; c < bm.width; ++c) {
      const bool black = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] & (0x80 >> (c & 7))) != 0
                                                             : row[c] >= 128;
      if (black) cell.Set(left + int(c), top + int(r));
    }
  }
  return cell;
}

}  // namespace rwsim
