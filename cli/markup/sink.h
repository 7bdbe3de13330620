// Where a laid-out receipt goes: the printer operations the layout asks
// for, in order. Positions and widths are in character cells of 12 dots
// unless named dots.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/markup/document.h"

namespace rwcli::markup {

class Sink {
 public:
  virtual ~Sink() = default;
  // The document line the following operations come from.
  virtual void BeginLine(int number) {}
  virtual void Open() = 0;
  // Plain text: no underline, emphasis, inversion or scaling.
  virtual void Normal() = 0;
  virtual void Area(int left, int width, int right) = 0;
  virtual void Align(int align) = 0;  // 0 left, 1 centre, 2 right
  virtual void Absolute(int dots) = 0;
  virtual void Relative(int dots) = 0;
  virtual void Underline() = 0;
  virtual void Emphasis() = 0;
  virtual void Invert() = 0;
  // 1 double width, 2 double height, 3-7 two to six times both.
  virtual void Scale(int marks) = 0;
  virtual void Text(std::u32string_view text) = 0;
  // A row of box-drawing characters (U+2500 block) and spaces, one cell each.
  virtual void Rules(std::u32string_view boxes) = 0;
  // Vertical rules `height` lines tall: one, then one after each width.
  virtual void VerticalRules(const std::vector<int> &widths, int height) = 0;
  virtual void LineFeed() = 0;
  virtual void Cut() = 0;
  virtual void Command(std::string_view bytes) = 0;
  virtual void Image(std::string_view png) = 0;
  virtual void QrCode(const Symbol &symbol) = 0;
  virtual void Barcode(const Symbol &symbol) = 0;
};

// Lays out parsed lines `cpl` characters wide into `sink`, as receiptline
// does: column widths, wrapping by display width, ruled tables.
void Layout(const std::vector<Line> &lines, int cpl, Sink *sink);

}  // namespace rwcli::markup
