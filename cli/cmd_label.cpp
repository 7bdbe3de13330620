// rollwise label: one label page described in a small JSON document.
//
//   {"width": 400, "height": 240, "gap": 24, "copies": 1,
//    "items": [{"type": "text", "x": 16, "y": 14, "text": "PARTS", "size": 32, "bold": true},
//              {"type": "barcode", "x": 16, "y": 100, "data": "RW-104277", "symbology": "code128"},
//              {"type": "qr", "x": 268, "y": 96, "data": "RW-104277", "module": 4, "level": "m"},
//              {"type": "line", "x1": 4, "y1": 84, "x2": 396, "y2": 84, "thickness": 2},
//              {"type": "box", "x": 4, "y": 4, "width": 392, "height": 232, "thickness": 3},
//              {"type": "image", "x": 300, "y": 10, "file": "logo.png", "width": 64}]}
//
// Positions and sizes are in dots (8 to the millimetre).
#include <map>
#include <memory>
#include <set>

#include "cli/commands.h"
#include "cli/delivery.h"
#include "cli/failure.h"
#include "cli/markup/text.h"

namespace rwcli {
namespace {

using nlohmann::json;

// "-" means standard input; `wait` is handed on to Deliver.
struct LabelOptions {
  std::string file = "-";
  bool wait = false;
};

// Every check that fails throws a Failure with kExitInput naming the document, the place and the
// reason; printing only happens later, when the returned builder runs.
class LabelReader {
 public:
  explicit LabelReader(std::string name) : name_(std::move(name)) {}

  [[noreturn]] void Fail(const std::string &where, const std::string &why) const {
    throw Failure(kExitInput, name_ + ": " + where + ": " + why + "\nnothing was printed");
  }

  void OnlyKeys(const json &object, const std::string &where, std::set<std::string> allowed) const {
    for (const auto &[key, value] : object.items())
      if (!allowed.count(key)) Fail(where, "unknown key \"" + key + "\"");
  }

  // A missing key gives the fallback unless required; a present one must be a JSON integer in [lo,
  // hi], so 3.0 or "width": 5000 fails, and the range is tested as long long before narrowing to
  // int.
  int Int(const json &object, const std::string &where, const char *key, int fallback, int lo, int hi,
          bool required = false) const {
    if (!object.contains(key)) {
      if (required) Fail(where, std::string("\"") + key + "\" is missing");
      return fallback;
    }
    const json &v = object.at(key);
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
      Fail(where, std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi));
    return v.get<int>();
  }

  std::string String(const json &object, const std::string &where, const char *key, const std::string &fallback,
                     bool required = false) const {
    if (!object.contains(key)) {
      if (required) Fail(where, std::string("\"") + key + "\" is missing");
      return fallback;
    }
    if (!object.at(key).is_string()) Fail(where, std::string("\"") + key + "\" must be a string");
    return object.at(key).get<std::string>();
  }

  // An absent key reads as false.
  bool Bool(const json &object, const std::string &where, const char *key) const {
    if (!object.contains(key)) return false;
    if (!object.at(key).is_boolean()) Fail(where, std::string("\"") + key + "\" must be true or false");
    return object.at(key).get<bool>();
  }

  // The error names every choice in the map's sorted key order.
  template <typename T>
  T Choice(const json &object, const std::string &where, const char *key, const std::string &fallback,
           const std::map<std::string, T> &choices) const {
    const std::string v = String(object, where, key, fallback);
    const auto it = choices.find(v);
    if (it == choices.end()) {
      std::string names;
      for (const auto &[name, value] : choices) names += (names.empty() ? "" : ", ") + name;
      Fail(where, std::string("\"") + key + "\" is one of " + names + ", not \"" + v + "\"");
    }
    return it->second;
  }

 private:
  std::string name_;
};

const std::map<std::string, int> kSymbologies = {
    {"upca", ROLLWISE_POS_BARCODE_UPC_A},      {"upce", ROLLWISE_POS_BARCODE_UPC_E},
    {"ean13", ROLLWISE_POS_BARCODE_EAN13},     {"ean8", ROLLWISE_POS_BARCODE_EAN8},
    {"code39", ROLLWISE_POS_BARCODE_CODE39},   {"itf", ROLLWISE_POS_BARCODE_ITF},
    {"codabar", ROLLWISE_POS_BARCODE_CODABAR}, {"code93", ROLLWISE_POS_BARCODE_CODE93},
    {"code128", ROLLWISE_POS_BARCODE_CODE128}};
const std::map<std::string, int> kLevels = {{"l", ROLLWISE_POS_QR_LEVEL_L},
                                            {"m", ROLLWISE_POS_QR_LEVEL_M},
                                            {"q", ROLLWISE_POS_QR_LEVEL_Q},
                                            {"h", ROLLWISE_POS_QR_LEVEL_H}};
const std::map<std::string, int> kReadable = {{"none", ROLLWISE_READABLE_TEXT_NONE},
                                              {"above", ROLLWISE_READABLE_TEXT_ABOVE},
                                              {"below", ROLLWISE_READABLE_TEXT_BELOW},
                                              {"both", ROLLWISE_READABLE_TEXT_BOTH}};
const std::map<std::string, int> kRotations = {{"0", ROLLWISE_LABEL_ROTATE_0},
                                               {"90", ROLLWISE_LABEL_ROTATE_90},
                                               {"180", ROLLWISE_LABEL_ROTATE_180},
                                               {"270", ROLLWISE_LABEL_ROTATE_270}};
const std::map<std::string, int> kColours = {
    {"black", ROLLWISE_COLOUR_BLACK}, {"white", ROLLWISE_COLOUR_WHITE}, {"invert", ROLLWISE_COLOUR_INVERT}};

// Checks the whole document and returns the commands to draw it.
JobBuilder ReadLabel(const std::string &name, const std::string &text) {
  const LabelReader r(name);
  // Parsing without exceptions returns a discarded value on bad JSON, tested next.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) r.Fail("the document", "is not JSON");
  if (!doc.is_object()) r.Fail("the document", "must be a JSON object");
  r.OnlyKeys(doc, "the label", {"width", "height", "gap", "copies", "rotation", "items"});
  const int width = r.Int(doc, "the label", "width", 0, 8, 4096, true);
  const int height = r.Int(doc, "the label", "height", 0, 8, 65535, true);
  const int gap = r.Int(doc, "the label", "gap", 0, 0, 1000);
  const int copies = r.Int(doc, "the label", "copies", 1, 1, 1000);
  const int rotation = r.Choice(doc, "the label", "rotation", "0", kRotations);
  // "items" is optional; without it the page has nothing drawn on it.
  if (doc.contains("items") && !doc["items"].is_array()) r.Fail("the label", "\"items\" must be a list");

  // Parallel lists: places[i] names steps[i] in the error thrown if that step fails.
  std::vector<std::function<int(JX_HANDLE)>> steps;
  std::vector<std::string> places;
  const json items = doc.value("items", json::array());
  for (size_t i = 0; i < items.size(); ++i) {
    const json &item = items[i];
    const std::string where = "item " + std::to_string(i + 1);
    if (!item.is_object()) r.Fail(where, "must be a JSON object");
    const std::string type = r.String(item, where, "type", "", true);
    // Required and bounded by the label for every type but "line", which places itself with x1..y2
    // instead.
    const int x = r.Int(item, where, "x", 0, 0, width - 1, type != "line");
    const int y = r.Int(item, where, "y", 0, 0, height - 1, type != "line");
    if (type == "text") {
      r.OnlyKeys(item, where, {"type", "x", "y", "text", "size", "bold", "underline", "invert", "scale"});
      // The UTF-8 text is converted to UTF-16 code units, which the step passes on as uint16_t.
      const std::u16string wide = EncodeUtf16(DecodeUtf8(r.String(item, where, "text", "", true)));
      const int size = r.Int(item, where, "size", 24, 8, 256);
      const int scale = r.Int(item, where, "scale", 1, 1, 16);
      // Bold, underline and invert are separate bits; one scale widens and heightens the text
      // alike.
      const int style = (r.Bool(item, where, "bold") ? ROLLWISE_LABEL_TEXT_BOLD : 0) |
                        (r.Bool(item, where, "underline") ? ROLLWISE_LABEL_TEXT_UNDERLINE : 0) |
                        (r.Bool(item, where, "invert") ? ROLLWISE_LABEL_TEXT_WHITE_ON_BLACK : 0) |
                        ROLLWISE_LABEL_TEXT_WIDTH(scale) | ROLLWISE_LABEL_TEXT_HEIGHT(scale);
      // Captured by value, so the text lives as long as the builder.
      steps.push_back([=](JX_HANDLE h) {
        return JX_Label_DrawTextInUTF8(h, x, y, size, style, reinterpret_cast<const uint16_t *>(wide.c_str()));
      });
    } else if (type == "barcode") {
      r.OnlyKeys(item, where, {"type", "x", "y", "data", "symbology", "module", "height", "readable", "rotation"});
      std::string data = r.String(item, where, "data", "", true);
      const int symbology = r.Choice(item, where, "symbology", "code128", kSymbologies);
      const int module = r.Int(item, where, "module", 2, 1, 6);
      const int bars = r.Int(item, where, "height", 60, 8, 1000);
      const int readable = r.Choice(item, where, "readable", "below", kReadable);
      const int turn = r.Choice(item, where, "rotation", "0", kRotations);
      // The 1..200 limit applies to the text as written, before the Code 128 expansion below.
      if (data.empty() || data.size() > 200) r.Fail(where, "\"data\" must have 1 to 200 characters");
      // Code 128 data gets the set-B prefix and each '{' becomes the brace sequence: "A{B" turns
      // into SET_B, "A", BRACE, "B".
      if (symbology == ROLLWISE_POS_BARCODE_CODE128) {
        std::string coded = ROLLWISE_POS_CODE128_SET_B;
        for (char c : data) coded += c == '{' ? std::string(ROLLWISE_POS_CODE128_BRACE) : std::string(1, c);
        data = coded;
      }
      steps.push_back([=](JX_HANDLE h) {
        return JX_Label_DrawBarcode(h, x, y, symbology, readable, module, bars, turn, data.c_str());
      });
    } else if (type == "qr") {
      r.OnlyKeys(item, where, {"type", "x", "y", "data", "module", "level", "rotation"});
      const std::string data = r.String(item, where, "data", "", true);
      const int module = r.Int(item, where, "module", 4, 1, 16);
      const int level = r.Choice(item, where, "level", "m", kLevels);
      const int turn = r.Choice(item, where, "rotation", "0", kRotations);
      if (data.empty() || data.size() > 2953) r.Fail(where, "\"data\" must have 1 to 2953 bytes");
      steps.push_back([=](JX_HANDLE h) {
        return JX_Label_DrawQRCode(h, x, y, ROLLWISE_QR_VERSION_AUTO, level, module, turn, data.c_str());
      });
    } else if (type == "line") {
      r.OnlyKeys(item, where, {"type", "x1", "y1", "x2", "y2", "thickness", "colour"});
      // Line ends may lie on the far edge, width or height itself, one past what x and y allow.
      const int x1 = r.Int(item, where, "x1", 0, 0, width, true), y1 = r.Int(item, where, "y1", 0, 0, height, true);
      const int x2 = r.Int(item, where, "x2", 0, 0, width, true), y2 = r.Int(item, where, "y2", 0, 0, height, true);
      const int thickness = r.Int(item, where, "thickness", 1, 1, 255);
      const int colour = r.Choice(item, where, "colour", "black", kColours);
      steps.push_back([=](JX_HANDLE h) { return JX_Label_DrawLine(h, x1, y1, x2, y2, thickness, colour); });
    } else if (type == "box" || type == "rect") {
      r.OnlyKeys(item, where, {"type", "x", "y", "width", "height", "thickness", "colour"});
      // Box and rect share size and colour; only box reads a thickness.
      const int w = r.Int(item, where, "width", 0, 1, width, true),
                hh = r.Int(item, where, "height", 0, 1, height, true);
      const int colour = r.Choice(item, where, "colour", "black", kColours);
      if (type == "box") {
        const int thickness = r.Int(item, where, "thickness", 1, 1, 255);
        steps.push_back([=](JX_HANDLE h) { return JX_Label_DrawBox(h, x, y, w, hh, thickness, colour); });
      } else {
        steps.push_back([=](JX_HANDLE h) { return JX_Label_DrawRect(h, x, y, w, hh, colour); });
      }
    } else if (type == "image") {
      r.OnlyKeys(item, where, {"type", "x", "y", "file", "width", "height"});
      const std::string file = r.String(item, where, "file", "", true);
      const int w = r.Int(item, where, "width", 0, 0, width), hh = r.Int(item, where, "height", 0, 0, height);
      steps.push_back([=](JX_HANDLE h) {
        // Only the file name is checked here; it reaches the library when the builder runs.
        return JX_Label_DrawImageFromFile(h, x, y, w, hh, file.c_str(), ROLLWISE_BINARIZE_ERROR_DIFFUSION,
                                          ROLLWISE_COMPRESSION_NONE);
      });
    } else {
      r.Fail(where, "\"type\" is text, barcode, qr, line, box, rect or image, not \"" + type + "\"");
    }
    places.push_back(where + " (" + type + ")");
  }
  // The builder opens label mode and the page, runs each step in document order, prints `copies`
  // and leaves label mode; the first failing call throws, and the calls after it are not made.
  return [=](JX_HANDLE h) {
    auto check = [&](int ok, const std::string &what) {
      if (!ok)
        throw Failure(kExitInput, name + ": " + what + ": " + rollwise_last_error_message() + "\nnothing was printed");
    };
    check(JX_Label_EnableLabelMode(h), "label mode");
    // The page starts at the origin with the label's own size and rotation.
    check(JX_Label_PageBegin(h, 0, 0, width, height, rotation), "the page");
    for (size_t i = 0; i < steps.size(); ++i) check(steps[i](h), places[i]);
    check(JX_Label_PagePrint(h, copies), "printing the page");
    // With gaps between labels the paper moves on to the next one.
    if (gap > 0) check(JX_Label_FeedLabel(h), "feeding to the next label");
    check(JX_Label_DisableLabelMode(h), "leaving label mode");
  };
}

// The address is resolved before the document is read and checked, and standard input is named
// "<stdin>" in messages.
void Run(const LabelOptions &o, const Globals &globals) {
  const Address address = PrintAddress(globals, "label");
  const JobBuilder build = ReadLabel(o.file == "-" ? "<stdin>" : o.file, ReadInput(o.file, 16 << 20));
  const Delivery d = Deliver(address, globals, build, o.wait);
  Emit(globals, d.result, d.human);
}

}  // namespace

void AddLabelCommand(CLI::App &app, const Globals &globals) {
  // Held in a shared_ptr so the options outlive this function inside the callback; globals is
  // captured by reference and must outlive the app.
  auto o = std::make_shared<LabelOptions>();
  CLI::App *cmd = app.add_subcommand("label", "Print a label page described in JSON");
  cmd->add_option("file", o->file, "The label document (- or nothing: standard input)");
  cmd->add_flag("--wait", o->wait, "Wait until the printer confirms it printed the label");
  cmd->callback([o, &globals] { Run(*o, globals); });
}

}  // namespace rwcli
