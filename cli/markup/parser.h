// Reads receiptline markup into lines. Properties on a line of their own
// change the settings of the lines after it, so lines are read in order
// with one Parser.
#pragma once

#include <string_view>
#include <vector>

#include "cli/markup/document.h"

namespace rwcli::markup {

class Parser {
 public:
  // Appends to `errors` what the line holds that cannot be printed.
  Line ParseLine(std::string_view text, int number, std::vector<Error> *errors);

 private:
  bool wrap_ = true;
  int border_ = 1;
  std::vector<int> width_;  // empty: every column shares the paper width
  int align_ = 1;
  SymbolOptions option_;
};

// Undoes \\ \| \{ \} \; \xNN escapes; other escapes and broken ones vanish.
std::string Unescape(std::string_view text);

// Whole document: its lines, or the errors when any line has one.
std::vector<Line> ParseDocument(std::string_view document, std::vector<Error> *errors);

}  // namespace rwcli::markup
