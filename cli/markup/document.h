// A receipt document in the receiptline markup, line by line: what each
// column holds and the layout settings in force where it stands.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace rwcli::markup {

// Barcode and 2D code settings of the `option` property.
struct SymbolOptions {
  std::string type = "code128";  // upc ean jan code39 itf codabar nw7 code93 code128 qrcode
  int width = 2;                 // barcode module width in dots, 2-4
  int height = 72;               // barcode height in dots, 24-240
  bool hri = false;              // human readable text under the bars
  int cell = 3;                  // QR module size in dots, 3-8
  char level = 'l';              // QR error correction: l m q h
};

struct Symbol {
  std::string data;  // UTF-8
  SymbolOptions options;
};

// Text of a column: alternating runs of text and the decoration marks that
// separate them (_ " ` \n and runs of ^), as the split leaves them.
using TextParts = std::vector<std::string>;

struct Column {
  int align = 1;  // 0 left, 1 centre, 2 right: the spaces around the column
  std::optional<TextParts> text;
  char hr = 0;  // '-' horizontal rule, '=' paper cut
  char vr = 0;  // '+' vertical rules start, '-' they stop
  std::optional<Symbol> code;
  std::optional<std::string> image;    // base64 PNG
  std::optional<std::string> command;  // bytes sent as they are
  bool wrap = true;
  int border = 1;     // -1 ruled, 0 none, 1-2 spaces
  int width = -1;     // characters; -1 shares the free width, 0 hides the column
  int alignment = 1;  // of the whole line when narrower than the paper
};

struct Line {
  int number = 0;  // 1-based line of the document
  std::vector<Column> columns;
  bool IsText() const {
    for (const Column &c : columns)
      if (!c.text) return false;
    return true;
  }
};

struct Error {
  int line = 0;
  std::string message;
};

}  // namespace rwcli::markup
