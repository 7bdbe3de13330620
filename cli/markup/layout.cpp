// The layout follows receiptline's own reference implementation step by
// step, so that a document takes the same lines and columns here as there.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "cli/markup/sink.h"
#include "cli/markup/text.h"

namespace rwcli::markup {
namespace {

// Dots in one character cell; margins and positions are cells times 12.
constexpr int kCellDots = 12;

// kWaiting means no ruled table. kReady means '+' was seen and the top edge comes with the next
// text line. kRunning means rows get vertical rules. kHorizontal means '-' was seen inside a
// table, so the next text line starts with a joined edge.
enum class Rules { kWaiting, kReady, kRunning, kHorizontal };

// Area in cells and column widths of the ruled table last drawn, used to close it or to join the
// next one to it.
struct RuleFrame {
  int left = 0, width = 0, right = 0;
  std::vector<int> widths;
};

struct State {
  Rules line = Rules::kWaiting;
  RuleFrame rules;
};

// One piece of a wrapped row: its decoration and characters.
struct Piece {
  bool underline = false, emphasis = false, invert = false;
  int scale = 0;  // count of ^ marks, 0-7
  std::u32string text;
};

struct Row {
  std::vector<Piece> pieces;
  int marginDots = 0;  // from the column's start to the text, by its alignment
  int height = 1;      // in lines
};

std::u32string Repeat(char32_t c, int n) { return std::u32string(size_t(std::max(n, 0)), c); }

// Top and bottom edges of a ruled table: `corner` cells at the ends, `joint`
// where a column ends.
std::u32string Edge(const std::vector<int> &widths, char32_t open, char32_t joint, char32_t close) {
  std::u32string s(1, open);
  for (size_t i = 0; i < widths.size(); ++i) {
    s += Repeat(U'─', widths[i]);
    if (i + 1 < widths.size()) s += joint;
  }
  return s + close;
}

// The row between two ruled tables: the bottom edge of the one above laid
// over the top edge of the one below, `dl` and `dr` cells apart at the ends.
std::u32string EdgeBetween(const std::vector<int> &above, const std::vector<int> &below, int dl, int dr) {
  const std::u32string r1 =
      Repeat(U' ', -dl) + Edge(above, dl > 0 ? U'╰' : U'└', U'┴', dr < 0 ? U'╯' : U'┘') + Repeat(U' ', dr);
  const std::u32string r2 =
      Repeat(U' ', dl) + Edge(below, dl < 0 ? U'╭' : U'┌', U'┬', dr > 0 ? U'╮' : U'┐') + Repeat(U' ', -dr);
  // What a cell of the lower edge becomes over each cell of the upper one.
  static const std::map<char32_t, std::map<char32_t, char32_t>> kJoin = {
      {U' ', {{U' ', U' '}, {U'┴', U'┴'}, {U'─', U'─'}, {U'└', U'└'}, {U'┘', U'┘'}, {U'╰', U'╰'}, {U'╯', U'╯'}}},
      {U'┬', {{U' ', U'┬'}, {U'┴', U'┼'}, {U'─', U'┬'}, {U'└', U'┼'}, {U'┘', U'┼'}, {U'╰', U'┼'}, {U'╯', U'┼'}}},
      {U'─', {{U' ', U'─'}, {U'┴', U'┴'}, {U'─', U'─'}, {U'└', U'┴'}, {U'┘', U'┴'}, {U'╰', U'┴'}, {U'╯', U'┴'}}},
      {U'┌', {{U' ', U'┌'}, {U'┴', U'┼'}, {U'─', U'┬'}, {U'└', U'├'}, {U'┘', U'┼'}, {U'╰', U'├'}, {U'╯', U'┼'}}},
      {U'┐', {{U' ', U'┐'}, {U'┴', U'┼'}, {U'─', U'┬'}, {U'└', U'┼'}, {U'┘', U'┤'}, {U'╰', U'┼'}, {U'╯', U'┤'}}},
      {U'╭', {{U' ', U'╭'}, {U'┴', U'┼'}, {U'─', U'┬'}, {U'└', U'├'}, {U'┘', U'┼'}, {U'╰', U'├'}, {U'╯', U'┼'}}},
      {U'╮', {{U' ', U'╮'}, {U'┴', U'┼'}, {U'─', U'┬'}, {U'└', U'┼'}, {U'┘', U'┤'}, {U'╰', U'┼'}, {U'╯', U'┤'}}},
  };
  std::u32string out;
  // Each cell of the lower edge looks up what it becomes over the upper cell at the same place. A
  // cell past the upper edge's end counts as a space, and pairs not in the table keep the lower
  // cell.
  for (size_t i = 0; i < r2.size(); ++i) {
    const char32_t upper = i < r1.size() ? r1[i] : U' ';
    const auto row = kJoin.find(r2[i]);
    out += row != kJoin.end() && row->second.count(upper) ? row->second.at(upper) : r2[i];
  }
  return out;
}

// Width factor of text under `marks` carets: ^ 2, ^^ 1 (tall only), then 2-6.
int WidthFactor(int marks) { return marks < 2 ? marks + 1 : marks - 1; }
// Carets 0 to 7 give width factors 1, 2, 1, 2, 3, 4, 5, 6 and heights 0, 1, 2, 2, 3, 4, 5, 6; a
// row is never less than one line high.
int HeightLines(int marks) { return marks < 3 ? marks : marks - 1; }

// Even parts are text and odd parts are marks. space counts the free cells of the row being
// filled, and each finished row keeps the styled pieces it took.
std::vector<Row> WrapText(const Column &column, int width) {
  std::vector<Row> rows;
  int space = width;
  Row row;
  Piece style;
  auto finishRow = [&]() {
    // align 0 gives no margin, 1 half the free space and 2 all of it: 4 free cells centred give 4
    // * 1 * 12 / 2 = 24 dots.
    row.marginDots = space * column.align * kCellDots / 2;
    rows.push_back(std::move(row));
    row = Row{};
    space = width;
  };
  const TextParts &parts = *column.text;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i % 2 == 1) {
      const std::string &mark = parts[i];
      if (mark == "\n")
        finishRow();
      else if (mark == "_")
        style.underline = !style.underline;
      else if (mark == "\"")
        style.emphasis = !style.emphasis;
      else if (mark == "`")
        style.invert = !style.invert;
      else {
        const int d = std::min(int(mark.size()), 7);
        // A run of the same length again switches scaling off; a different length replaces it.
        style.scale = style.scale == d ? 0 : d;
      }
      continue;
    }
    std::u32string t = DecodeUtf8(parts[i]);
    size_t at = 0;
    while (at < t.size()) {
      int w = 0;
      size_t j = at;
      // Characters are taken while they fit; w is then the width of the first one that does not,
      // or 0 if the text ran out.
      while (j < t.size()) {
        w = CellWidth(t[j]) * WidthFactor(style.scale);
        if (w > space) break;
        space -= w;
        w = 0;
        ++j;
      }
      if (j > at) {
        Piece piece = style;
        piece.text = t.substr(at, j - at);
        row.pieces.push_back(std::move(piece));
        row.height = std::max(row.height, HeightLines(style.scale));
        at = j;
      }
      // Such a character would not fit in an empty row either, so keeping it would never end the
      // loop.
      if (w > width) {  // a character wider than the column is left out
        ++at;
        continue;
      }
      // Text that ran out with room left continues the same row with the next part.
      if (w > space || space == 0) finishRow();
    }
  }
  if (!row.pieces.empty()) finishRow();
  return rows;
}

void StopRules(State *state, Sink *sink) {
  sink->Normal();
  sink->Area(state->rules.left, state->rules.width, state->rules.right);
  sink->Align(0);
  sink->Rules(Edge(state->rules.widths, U'╰', U'┴', U'╯'));
  sink->LineFeed();
}

void CreateLine(const Line &line, int cpl, State *state, Sink *sink) {
  const bool text = line.IsText();
  const Column &first = line.columns.front();
  std::vector<const Column *> columns;
  for (const Column &c : line.columns)
    if (c.width != 0) columns.push_back(&c);
  if (text) {
    // The most columns that fit at one cell each. Ruled, n columns need 2n + 1 cells, so n ≤ (cpl
    // - 1) / 2; with border b, n + (n - 1)b ≤ cpl. 48 cells and border 1 allow 24.
    const size_t most = size_t(first.border < 0 ? (cpl - 1) / 2 : (cpl + first.border) / (first.border + 1));
    if (columns.size() > most) columns.resize(most);
  }
  std::vector<int> widths;
  for (const Column *c : columns) widths.push_back(c->width);

  int v = cpl;
  int variable = 0;
  // v becomes the cells left after the fixed widths; variable counts the shared (-1) columns.
  for (int w : widths) w > 0 ? void(v -= w) : void(++variable);
  if (text && !columns.empty()) {
    const int count = int(columns.size());
    v -= first.border < 0 ? count + 1 : (count - 1) * first.border;
  }
  // Fixed columns give up cells, widest (last of equals) first, until every
  // shared column has one.
  while (variable > v) {
    // With widths {10, 10, -1} and v = 0, the second 10 gives up a cell first.
    int widest = -1;
    for (size_t i = 0; i < widths.size(); ++i)
      if (widths[i] > 0 && (widest < 0 || widths[i] >= widths[size_t(widest)])) widest = int(i);
    if (widest < 0) break;
    --widths[size_t(widest)];
    ++v;
  }
  if (variable > 0) {
    int i = 0;
    // The free cells are spread so that later columns take the remainder: v = 10 over 3 shared
    // columns gives 3, 3, 4.
    for (int &w : widths)
      if (w < 0) w = (v + i++) / variable;
    v = 0;
  }
  // Any cells still free go around the line by alignment: 6 spare cells centred give 3 left and 3
  // right.
  const int left = v * first.alignment / 2;
  const int width = cpl - v;
  const int right = v - left;

  if (text) {
    std::vector<std::vector<Row>> cols;
    for (size_t i = 0; i < columns.size(); ++i) cols.push_back(WrapText(*columns[i], widths[i]));
    if (state->line == Rules::kReady) {
      sink->Normal();
      sink->Area(left, width, right);
      sink->Align(0);
      sink->Rules(Edge(widths, U'╭', U'┬', U'╮'));
      sink->LineFeed();
      state->line = Rules::kRunning;
    } else if (state->line == Rules::kHorizontal) {
      // m is how far the new left end moved right, and m + w how far the new right end did; the
      // edge row spans the wider of the two areas.
      const int m = left - state->rules.left;
      const int w = width - state->rules.width;
      const int l = std::min(left, state->rules.left);
      const int r = std::min(right, state->rules.right);
      sink->Normal();
      sink->Area(l, cpl - l - r, r);
      sink->Align(0);
      sink->Rules(EdgeBetween(state->rules.widths, widths, m, m + w));
      sink->LineFeed();
      state->line = Rules::kRunning;
    }
    // Updated on every text line, so StopRules and the next joined edge see the latest table.
    state->rules = RuleFrame{left, width, right, widths};
    size_t rows = 1;
    // Without wrap, only each column's first row is printed.
    if (first.wrap)
      for (const auto &col : cols) rows = std::max(rows, col.size());
    for (size_t j = 0; j < rows; ++j) {
      sink->Normal();
      sink->Area(left, width, right);
      sink->Align(0);
      int p = 0;
      // The vertical rules are drawn first at cell 0, for the tallest piece in the row, and p
      // starts past them.
      if (state->line == Rules::kRunning) {
        int height = 1;
        for (const auto &col : cols)
          if (j < col.size()) height = std::max(height, col[j].height);
        sink->Normal();
        sink->Absolute(kCellDots * p++);
        sink->VerticalRules(widths, height);
      }
      for (size_t i = 0; i < cols.size(); ++i) {
        sink->Absolute(kCellDots * p);
        if (j < cols[i].size()) {
          sink->Relative(cols[i][j].marginDots);
          for (const Piece &piece : cols[i][j].pieces) {
            sink->Normal();
            if (piece.underline) sink->Underline();
            if (piece.emphasis) sink->Emphasis();
            if (piece.invert) sink->Invert();
            if (piece.scale) sink->Scale(piece.scale);
            sink->Text(piece.text);
          }
        } else {
          // A column with fewer rows prints a space.
          sink->Normal();
          sink->Text(U" ");
        }
        // The next column starts after this one and its separator; a ruled table's separator is
        // the one-cell rule.
        p += widths[i] + std::abs(first.border);
      }
      sink->LineFeed();
    }
  }

  if (first.hr == '=') {
    // A cut inside a table closes it first and leaves rules armed, so the table resumes with a new
    // top edge after the cut.
    if (state->line == Rules::kRunning || state->line == Rules::kHorizontal) {
      StopRules(state, sink);
      sink->Cut();
      state->line = Rules::kReady;
    } else {
      sink->Cut();
    }
  } else if (first.hr == '-') {
    // Outside a table, '-' draws a plain rule; inside a running one, it only marks that the next
    // text line starts with a joined edge.
    if (state->line == Rules::kWaiting) {
      sink->Normal();
      sink->Area(left, width, right);
      sink->Align(0);
      sink->Rules(Repeat(U'─', width));
      sink->LineFeed();
    } else if (state->line == Rules::kRunning) {
      state->line = Rules::kHorizontal;
    }
  }
  if (first.vr == '+') {
    state->line = Rules::kReady;
  } else if (first.vr == '-') {
    // Armed but not yet drawn, so there is nothing to close.
    if (state->line == Rules::kReady) {
      state->line = Rules::kWaiting;
    } else if (state->line == Rules::kRunning || state->line == Rules::kHorizontal) {
      StopRules(state, sink);
      state->line = Rules::kWaiting;
    }
  }
  auto place = [&]() {
    sink->Normal();
    sink->Area(left, width, right);
    sink->Align(first.align);
  };
  if (first.image) {
    place();
    sink->Image(*first.image);
  }
  // A code with empty data draws nothing.
  if (first.code && !first.code->data.empty()) {
    place();
    first.code->options.type == "qrcode" ? sink->QrCode(*first.code) : sink->Barcode(*first.code);
  }
  if (first.command) {
    place();
    sink->Command(*first.command);
  }
}

}  // namespace

// One State is carried across lines so a ruled table can span many of them, and a table still open
// at the end is closed.
void Layout(const std::vector<Line> &lines, int cpl, Sink *sink) {
  State state;
  sink->Open();
  for (const Line &line : lines) {
    sink->BeginLine(line.number);
    CreateLine(line, cpl, &state, sink);
  }
  if (state.line == Rules::kRunning || state.line == Rules::kHorizontal) StopRules(&state, sink);
}

}  // namespace rwcli::markup
