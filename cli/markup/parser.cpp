/*
 * Turns receiptline markup into Line and Column records. ParseDocument strips a UTF-8 byte order
 * mark, splits the text at CR, LF or CRLF, and hands each line, numbered from 1, to one Parser.
 * That Parser's fields keep the text, border, width, align and option settings made by a line of
 * properties alone, and copy them into the columns read from then on. ParseLine protects escaped
 * markup characters as \xNN, cuts the line at its pipes and reads each piece as a property block,
 * a rule or decorated text. Problems go into the caller's error list with their line number, and
 * parsing goes on.
 */
#include "cli/markup/parser.h"

#include <algorithm>
#include <cstdio>

#include "cli/base64.h"
#include "cli/markup/text.h"

namespace rwcli::markup {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }
bool Hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Only meaningful after Hex. `| 0x20` folds A-F to a-f, so 'B' gives 'b' - 'a' + 10 = 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool Digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Bytes of the UTF-8 character that starts with `lead` (1 for stray bytes).
size_t CharLength(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  return b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return out;
}

std::string HexEscape(char c) {
  char buffer[8];
  // Always five characters plus the terminator, so the 8-byte buffer fits; for example '|' becomes
  // \x7c.
  std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(c));
  return buffer;
}

// Replaces each backslash followed by one of `set` with its \xNN form, so
// that the character no longer acts as markup.
std::string EscapeToHex(std::string_view s, std::string_view set) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // The escaped character is consumed by ++i. With set "\\{|}", a\|b becomes a\x7cb, and a
    // backslash pair becomes \x5c, which leaves a pipe after it free to split columns.
    if (s[i] == '\\' && i + 1 < s.size() && set.find(s[i + 1]) != std::string_view::npos) {
      out += HexEscape(s[++i]);
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  size_t at = 0;
  for (size_t found; (found = s.find(from, at)) != std::string_view::npos; at = found + from.size()) {
    out.append(s.substr(at, found - at));
    out.append(to);
  }
  out.append(s.substr(at));
  return out;
}

// Items of a list value: separated by a comma or by a run of blanks (so
// "4, 8" has an empty item between, as the markup has always read it).
std::vector<std::string> SplitList(std::string_view s) {
  // Starts with one empty item, so empty input yields one empty string. Each comma or blank run
  // opens a new item, and a leading blank gives an empty first item.
  std::vector<std::string> items(1);
  for (size_t i = 0; i < s.size();) {
    if (s[i] == ',') {
      items.emplace_back();
      ++i;
    } else if (Blank(s[i])) {
      items.emplace_back();
      while (i < s.size() && Blank(s[i])) ++i;
    } else {
      items.back() += s[i++];
    }
  }
  return items;
}

// Control characters and escapes that would make them vanish from text.
std::string DropControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Raw control bytes go first, then the escapes \x00-\x1f and \x7f in either hex case, so
    // Unescape cannot bring them back. A newline can then come only from \n, which is expanded
    // after this runs.
    if (b < 0x20 || b == 0x7F) continue;
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
        (((s[i + 2] == '0' || s[i + 2] == '1') && Hex(s[i + 3])) || (s[i + 2] == '7' && (s[i + 3] | 0x20) == 'f'))) {
      i += 3;
      continue;
    }
    out += s[i];
  }
  return out;
}

// Text runs and the decoration marks between them: _ " ` LF, or a run of ^.
TextParts SplitDecorations(std::string_view s) {
  // Parts alternate text, mark, text, so even indexes are text and the count is odd. For example
  // "a_b" gives a, _, b, and "^^x" gives an empty text, then ^^, then x.
  TextParts parts(1);
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '_' || c == '"' || c == '`' || c == '\n') {
      parts.emplace_back(1, c);
      parts.emplace_back();
      ++i;
    } else if (c == '^') {
      size_t j = i;
      while (j < s.size() && s[j] == '^') ++j;
      parts.emplace_back(s.substr(i, j - i));
      parts.emplace_back();
      i = j;
    } else {
      parts.back() += c;
      ++i;
    }
  }
  // Only text parts are unescaped. Marks that were protected earlier as \xNN are still escapes
  // here, so they turn back into literal characters instead of acting as marks.
  for (size_t k = 0; k < parts.size(); k += 2) parts[k] = Unescape(parts[k]);
  return parts;
}

bool KnownSymbology(const std::string &s) {
  static const char *const kTypes[] = {"upc",     "ean", "jan",    "code39",  "itf",
                                       "codabar", "nw7", "code93", "code128", "qrcode"};
  return std::any_of(std::begin(kTypes), std::end(kTypes), [&](const char *t) { return s == t; });
}

bool AllOf(std::string_view s, std::string_view allowed) {
  return std::all_of(s.begin(), s.end(), [&](char c) { return allowed.find(c) != std::string_view::npos; });
}

// Why the printer could not draw this symbol, or "" when it can.
std::string SymbolProblem(const Symbol &symbol) {
  const std::string &d = symbol.data;
  const std::string &t = symbol.options.type;
  // Empty data passes for every type. QR data is limited only by its byte count.
  if (d.empty() || t == "qrcode") return d.size() > 2953 ? "a QR code holds at most 2953 bytes" : "";
  const bool ascii = std::all_of(d.begin(), d.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (t == "ean" || t == "jan")
    return Digits(d) && (d.size() == 7 || d.size() == 8 || d.size() == 12 || d.size() == 13)
               ? ""
               : "EAN/JAN data is 7, 8, 12 or 13 digits";
  if (t == "upc")
    return Digits(d) && ((d.size() >= 7 && d.size() <= 8 && d[0] == '0') || d.size() == 11 || d.size() == 12)
               ? ""
               : "UPC data is 11 or 12 digits (UPC-A) or 0 and 6 or 7 digits (UPC-E)";
  if (t == "code39")
    return AllOf(d, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ -.$/+%*") ? "" : "CODE39 takes 0-9, A-Z and - . $ / + % *";
  if (t == "itf") return Digits(d) && d.size() % 2 == 0 ? "" : "Interleaved 2 of 5 takes an even number of digits";
  if (t == "codabar" || t == "nw7")
    return AllOf(d, "0123456789ABCDabcd-$:/.+") ? "" : "Codabar takes 0-9, A-D and - $ : / . +";
  // Types not matched above, such as code93 and code128, reach the ASCII and 255-character checks.
  if (!ascii) return "code93 and code128 take ASCII characters only";
  return d.size() > 255 ? "a barcode holds at most 255 characters" : "";
}

}  // namespace

// Only \xNN produces a character; any other backslash pair is dropped. The parser therefore turns
// protected characters into \xNN before calling this.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '\\') {
      out += s[i++];
      continue;
    }
    if (i + 1 >= s.size()) break;
    if (s[i + 1] != 'x') {  // an escape without meaning vanishes with its character
      // Skips the backslash and the whole UTF-8 character after it, so "\é" drops all three bytes.
      i += 1 + CharLength(s[i + 1]);
      continue;
    }
    // If fewer than two characters follow \x, the rest of the text is dropped.
    if (i + 3 >= s.size()) break;
    if (Hex(s[i + 2]) && Hex(s[i + 3])) {
      // The value is appended as code point U+00NN in UTF-8, so \xe9 yields the bytes C3 A9, not a
      // single E9.
      AppendUtf8(&out, char32_t(HexValue(s[i + 2]) * 16 + HexValue(s[i + 3])));
      i += 4;
    } else {
      i += 2;
      // A broken escape such as \xg1 skips the backslash, the x and the next two characters, each
      // taken as a whole UTF-8 character.
      for (int k = 0; k < 2 && i < s.size(); ++k) i += CharLength(s[i]);
    }
  }
  return out;
}

Line Parser::ParseLine(std::string_view raw, int number, std::vector<Error> *errors) {
  // Errors never stop the line: every piece is still read and yields a column.
  auto fail = [&](std::string message) { errors->push_back({number, std::move(message)}); };

  // Escaped backslash, brace and pipe become \xNN, so the pipe split and the brace checks below
  // see only real markup.
  std::string s = EscapeToHex(Trim(raw), "\\{|}");
  // A first column that ends at its pipe is right-aligned, a last column
  // that starts at its pipe left-aligned: a space marks the loose side.
  const size_t first = s.find('|');
  // For example "Total|9.99" becomes " Total|9.99 ". Its pieces " Total" and "9.99 " are then
  // right- and left-aligned by the alignment rule.
  if (first != std::string::npos && first > 0 && !Blank(s[first - 1])) s.insert(0, " ");
  const size_t last = s.rfind('|');
  if (last != std::string::npos && last + 1 < s.size() && !Blank(s[last + 1]) && s[last + 1] != '|') s += ' ';
  // One outer pipe on each side only frames the line and is dropped, so "|a|" is a single centred
  // column.
  if (!s.empty() && s.front() == '|') s.erase(0, 1);
  if (!s.empty() && s.back() == '|') s.pop_back();

  std::vector<std::string> pieces(1);
  for (char c : s) {
    if (c == '|')
      pieces.emplace_back();
    else
      pieces.back().push_back(c);
  }
  // True when the line has no column separator. Only such lines apply properties and draw rules.
  const bool single = pieces.size() == 1;

  Line line;
  line.number = number;
  for (size_t index = 0; index < pieces.size(); ++index) {
    const std::string &piece = pieces[index];
    Column column;
    const std::string_view element = Trim(piece);
    // A blank on the left only gives 2 (right), on the right only 0 (left), and both or neither
    // give 1 (centre).
    column.align = 1 + int(!piece.empty() && Blank(piece.front())) - int(!piece.empty() && Blank(piece.back()));

    // Any brace still present here is unescaped, so a block may hold no further brace.
    const bool property = element.size() >= 2 && element.front() == '{' && element.back() == '}' &&
                          element.substr(1, element.size() - 2).find_first_of("{}") == std::string_view::npos;
    if (property) {
      std::vector<std::pair<std::string, std::string>> members;
      // \; becomes \x3b so the split at ';' passes over it; Unescape restores the semicolon later.
      const std::string inner = ReplaceAll(element.substr(1, element.size() - 2), "\\;", "\\x3b");
      size_t start = 0;
      while (start <= inner.size()) {
        size_t end = inner.find(';', start);
        if (end == std::string::npos) end = inner.size();
        const std::string_view member = std::string_view(inner).substr(start, end - start);
        start = end + 1;
        if (Trim(member).empty()) continue;
        const std::string_view m = Trim(member);
        size_t k = 0;
        while (k < m.size() && (m[k] == '_' || std::isalnum(static_cast<unsigned char>(m[k])))) ++k;
        std::string_view key = m.substr(0, k);
        std::string_view rest = m.substr(k);
        while (!rest.empty() && Blank(rest.front())) rest.remove_prefix(1);
        // For example "width 4" fails for lack of a colon, "2x: 1" for a key starting with a
        // digit, and "code:" for an empty value.
        if (key.empty() || (key[0] >= '0' && key[0] <= '9') || rest.empty() || rest[0] != ':' ||
            Trim(rest.substr(1)).empty()) {
          fail("'" + std::string(member) + "' is not a property (write key: value)");
          continue;
        }
        static const std::pair<const char *, const char *> kShort[] = {
            {"a", "align"}, {"b", "border"}, {"c", "code"},    {"i", "image"},  {"o", "option"},
            {"t", "text"},  {"w", "width"},  {"x", "command"}, {"_", "comment"}};
        std::string name(key);
        for (const auto &[abbreviation, full] : kShort)
          if (name == abbreviation) name = full;
        // The value is trimmed, \n becomes a newline, and \xNN escapes are undone; its case is
        // kept.
        members.emplace_back(name, Unescape(ReplaceAll(Trim(rest.substr(1)), "\\n", "\n")));
      }
      std::optional<std::string> code;
      for (const auto &[key, value] : members) {
        static const char *const kKeys[] = {"align", "border", "code",    "image",  "option",
                                            "text",  "width",  "command", "comment"};
        // Names are checked on every line, multi-column ones included, though only a line with a
        // single column applies them.
        if (std::none_of(std::begin(kKeys), std::end(kKeys), [&](const char *k) { return key == k; })) {
          fail("unknown property '" + key + "'");
          continue;
        }
        if (!single) continue;  // properties count only on a line of their own
        // Values are compared in lower case, while messages quote the value as written.
        const std::string v = Lower(value);
        if (key == "text") {
          if (v != "wrap" && v != "nowrap") fail("text is wrap or nowrap, not '" + value + "'");
          // Only nowrap turns wrapping off, so a bad value reports an error and leaves wrapping
          // on.
          wrap_ = v != "nowrap";
        } else if (key == "border") {
          const int previous = border_;
          if (v == "line")
            border_ = -1;
          else if (v == "space")
            border_ = 1;
          else if (v == "none")
            border_ = 0;
          else if (Digits(v) && v.size() == 1 && v[0] <= '2')
            border_ = v[0] - '0';
          else {
            fail("border is line, space, none or 0-2, not '" + value + "'");
            // A bad value falls back to one space between columns.
            border_ = 1;
          }
          // vr marks where ruled lines begin ('+') or end ('-'), judged against the border before
          // this property.
          if (previous >= 0 && border_ < 0) column.vr = '+';
          if (previous < 0 && border_ >= 0) column.vr = '-';
        } else if (key == "width") {
          const std::vector<std::string> items = SplitList(v);
          width_.clear();
          // auto anywhere in the list leaves width_ empty.
          if (std::find(items.begin(), items.end(), "auto") != items.end()) continue;
          for (const std::string &item : items) {
            if (item == "*") {
              // For example "* 12" gives {-1, 12}, and "4, 8" gives {4, 0, 8}; the empty middle
              // item becomes 0 with no error.
              width_.push_back(-1);
            } else if (Digits(item) && item.size() <= 4) {
              width_.push_back(std::stoi(item));
            } else {
              if (!item.empty()) fail("column width is auto, * or a number of characters, not '" + item + "'");
              width_.push_back(0);
            }
          }
        } else if (key == "align") {
          if (v == "left")
            align_ = 0;
          else if (v == "right")
            align_ = 2;
          else if (v == "center")
            align_ = 1;
          else {
            fail("align is left, center or right, not '" + value + "'");
            // A bad value falls back to centre.
            align_ = 1;
          }
        } else if (key == "option") {
          // Starts from default options each time, so nothing from an earlier option property
          // carries over.
          SymbolOptions o;
          const std::vector<std::string> items = SplitList(v);
          bool typed = false, sized = false, tall = false, celled = false, levelled = false;
          for (const std::string &item : items) {
            if (item.empty() || item == "nohri") continue;
            if (item == "hri") {
              o.hri = true;
            } else if (KnownSymbology(item)) {
              // The first value of each kind wins; later ones of the same kind are ignored without
              // error.
              if (!typed) o.type = item;
              typed = true;
            } else if (item.size() == 1 && std::string_view("lmqh").find(item[0]) != std::string_view::npos) {
              if (!levelled) o.level = item[0];
              levelled = true;
            } else if (Digits(item) && item.size() <= 3) {
              const int n = std::stoi(item);
              // A number may fit several ranges. 3 and 4 set both module width and cell size,
              // while 10 fits none, is reported and sets nothing.
              const bool moduleWidth = n >= 2 && n <= 4, height = n >= 24 && n <= 240, cell = n >= 3 && n <= 8;
              if (!moduleWidth && !height && !cell)
                fail("option " + item + " is no module width (2-4), height (24-240) or cell size (3-8)");
              if (moduleWidth && !sized) o.width = n, sized = true;
              if (height && !tall) o.height = n, tall = true;
              if (cell && !celled) o.cell = n, celled = true;
            } else {
              fail("unknown barcode option '" + item + "'");
            }
          }
          option_ = o;
        } else if (key == "code") {
          code = value;
        } else if (key == "image") {
          std::string clean;
          for (char c : value) {
            if (c == '=') break;
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/') clean += c;
          }
          // A length of 4n+1 cannot hold a whole byte at its end, so that lone character is
          // dropped.
          if (clean.size() % 4 == 1) clean.pop_back();
          std::string png = DecodeBase64(clean);
          // Checks the eight-byte PNG signature; on failure the column gets no image.
          if (png.size() < 8 || png.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) {
            fail("the image is not a base64 PNG picture");
          } else {
            column.image = std::move(png);
          }
        } else if (key == "command") {
          std::string bytes;
          // Code points below U+0100 become single raw bytes, which reverses Unescape's
          // \xNN-to-UTF-8 step: "\x1b@" gives the bytes 1B 40. Higher code points stay UTF-8.
          for (char32_t cp : DecodeUtf8(value)) cp < 0x100 ? bytes.push_back(char(cp)) : AppendUtf8(&bytes, cp);
          column.command = std::move(bytes);
        }
      }
      // The code takes the options of its own line, whatever their order.
      if (code && single) {
        // The data keeps its original case. The options are option_ as it stands after the whole
        // line, so an option property after the code still applies.
        column.code = Symbol{*code, option_};
        const std::string problem = SymbolProblem(*column.code);
        if (!problem.empty()) fail(problem + ": '" + *code + "'");
      }
    } else if (element.find_first_of("{}") != std::string_view::npos) {
      // An unescaped brace outside a lone property block leaves the column with only its settings.
      fail("'{' and '}' enclose a property alone in its column; write \\{ and \\} for the characters");
    } else if (single && !element.empty() && (AllOf(element, "-") || AllOf(element, "="))) {
      // This applies only on a line with one column; "---" among several columns is text.
      column.hr = element.back();
    } else {
      // The order matters. Controls are dropped before \n is expanded, so the newline survives.
      // Escaped decoration characters become \xNN before splitting. An unescaped ~ becomes a
      // space, while \~ stays a tilde.
      std::string text = DropControls(element);
      text = EscapeToHex(text, "-=_\"`^~");
      text = ReplaceAll(text, "\\n", "\n");
      std::replace(text.begin(), text.end(), '~', ' ');
      column.text = SplitDecorations(text);
    }

    // Settings are copied into the column, so later property lines leave it unchanged.
    column.wrap = wrap_;
    column.border = border_;
    if (width_.empty()) {
      column.width = -1;
    } else if (column.text) {
      // Text columns take their width by position; columns past the list get 0.
      column.width = index < width_.size() ? width_[index] : 0;
    } else if (std::any_of(width_.begin(), width_.end(), [](int w) { return w < 0; })) {
      // Columns that are not text span the table, so any '*' gives -1.
      column.width = -1;
    } else {
      int sum = 0, count = 0;
      for (int w : width_)
        if (w > 0) sum += w, ++count;
      // For example widths {10, 20} give 31 with border 1 and 30 with border 0. Ruled borders give
      // 33, one rule before, between and after the columns.
      column.width = count == 0 ? 0 : sum + (border_ < 0 ? count + 1 : (count - 1) * border_);
    }
    column.alignment = align_;
    line.columns.push_back(std::move(column));
  }

  // Pads a text line with empty text columns until it has one per set width, each taking that
  // width.
  if (line.IsText() && !width_.empty()) {
    while (line.columns.size() < width_.size()) {
      Column filler;
      filler.text = TextParts{""};
      filler.wrap = wrap_;
      filler.border = border_;
      filler.width = width_[line.columns.size()];
      filler.alignment = align_;
      line.columns.push_back(std::move(filler));
    }
  }
  return line;
}

std::vector<Line> ParseDocument(std::string_view document, std::vector<Error> *errors) {
  if (document.substr(0, 3) == "\xEF\xBB\xBF") document.remove_prefix(3);
  Parser parser;
  std::vector<Line> lines;
  int number = 0;
  size_t start = 0;
  // Using <= turns an empty document into one empty line, and gives a final empty line after a
  // trailing break.
  while (start <= document.size()) {
    size_t end = document.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = document.size();
    lines.push_back(parser.ParseLine(document.substr(start, end - start), ++number, errors));
    // CRLF counts as one break and a lone CR or LF as one each, so "a\r\nb" is two lines and
    // "a\r\rb" three.
    if (end < document.size() && document[end] == '\r' && end + 1 < document.size() && document[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

}  // namespace rwcli::markup
