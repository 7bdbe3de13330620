// rollwise print: a receipt document (the receiptline markup), raw bytes,
// plain text in a multi-byte encoding, or a picture.
#include <map>
#include <memory>

#include "cli/commands.h"
#include "cli/delivery.h"
#include "cli/failure.h"
#include "cli/markup/parser.h"
#include "cli/markup/sink.h"
#include "cli/markup/text.h"
#include "cli/printer_sink.h"

namespace rwcli {
namespace {

// file "-" means standard input, and cpl 48 is the default receipt width in characters.
struct PrintOptions {
  std::string file = "-";
  bool raw = false;
  bool text = false;
  std::string image;
  int imageWidth = 0;
  std::string encoding = "utf8";
  std::string dither = "diffusion";
  std::string compress = "none";
  bool cut = false;
  bool wait = false;
  int cpl = 48;
};

// The keys match the IsMember lists in AddPrintCommand, so at() only sees values the parser
// already checked.
const std::map<std::string, int> kEncodings = {{"gbk", ROLLWISE_ENCODING_GBK},
                                               {"big5", ROLLWISE_ENCODING_BIG5},
                                               {"sjis", ROLLWISE_ENCODING_SHIFT_JIS},
                                               {"euc-kr", ROLLWISE_ENCODING_EUC_KR},
                                               {"utf8", ROLLWISE_ENCODING_UTF8}};
const std::map<std::string, int> kDither = {{"ordered", ROLLWISE_BINARIZE_ORDERED_DITHER},
                                            {"mean", ROLLWISE_BINARIZE_MEAN_THRESHOLD},
                                            {"diffusion", ROLLWISE_BINARIZE_ERROR_DIFFUSION}};
const std::map<std::string, int> kCompress = {
    {"none", ROLLWISE_COMPRESSION_NONE}, {"rle", ROLLWISE_COMPRESSION_RUN_LENGTH}, {"jbig", ROLLWISE_COMPRESSION_JBIG}};

std::string Describe(const std::string &file, const std::vector<markup::Error> &errors) {
  std::string text;
  const std::string name = file == "-" ? "<stdin>" : file;
  for (const markup::Error &e : errors)
    text += (text.empty() ? "" : "\n") + name + ":" + std::to_string(e.line) + ": " + e.message;
  return text + "\nnothing was printed";
}

// The whole document is parsed before anything reaches the printer, so any parse error aborts with
// kExitInput. A failure the sink records during layout is reported in the same format.
void BuildMarkup(JX_HANDLE h, const PrintOptions &o, const std::string &document) {
  std::vector<markup::Error> errors;
  const std::vector<markup::Line> lines = markup::ParseDocument(document, &errors);
  if (!errors.empty()) throw Failure(kExitInput, Describe(o.file, errors));
  PrinterSink sink(h);
  markup::Layout(lines, o.cpl, &sink);
  if (sink.Failure()) throw Failure(kExitInput, Describe(o.file, {*sink.Failure()}));
}

void BuildText(JX_HANDLE h, const PrintOptions &o, const std::string &text) {
  // Invalid UTF-8 is detected as a replacement character in the decoded text that was not already
  // present as the bytes EF BF BD in the input.
  const std::u32string chars = DecodeUtf8(text);
  if (chars.find(U'\uFFFD') != std::u32string::npos && text.find("\xEF\xBF\xBD") == std::string::npos)
    throw Failure(kExitInput, (o.file == "-" ? std::string("standard input") : o.file) + " is not UTF-8 text");
  std::u16string wide = EncodeUtf16(chars);
  // A final newline is added when missing, so the last line is printed.
  if (wide.empty() || wide.back() != u'\n') wide.push_back(u'\n');
  const int encoding = kEncodings.at(o.encoding);
  // The encoding is selected and multi-byte mode switched on before any text is sent. A failure of
  // either stops the job.
  if (!JX_Pos_SetMultiByteEncoding(h, encoding) || !JX_Pos_SetMultiByteMode(h))
    FailWithLastError("cannot select the encoding");
  // The UTF-16 units are passed as uint16_t, which is what the print functions take.
  const auto *w = reinterpret_cast<const uint16_t *>(wide.c_str());
  int ok = 0;
  switch (encoding) {
    case ROLLWISE_ENCODING_GBK: ok = JX_Pos_PrintTextInGBK(h, w); break;
    case ROLLWISE_ENCODING_BIG5: ok = JX_Pos_PrintTextInBIG5(h, w); break;
    case ROLLWISE_ENCODING_SHIFT_JIS: ok = JX_Pos_PrintTextInShiftJIS(h, w); break;
    case ROLLWISE_ENCODING_EUC_KR: ok = JX_Pos_PrintTextInEUCKR(h, w); break;
    default: ok = JX_Pos_PrintTextInUTF8(h, w); break;
  }
  if (!ok)
    throw Failure(kExitInput,
                  std::string("the text cannot be printed in ") + o.encoding + ": " + rollwise_last_error_message());
}

// Only text, raw and markup jobs read the input. The builder captures input and the options by
// reference and runs inside Deliver with the open handle.
void Run(const PrintOptions &o, const Globals &globals) {
  const Address address = PrintAddress(globals, "print");
  std::string input;
  if (o.image.empty()) input = ReadInput(o.file);
  const JobBuilder build = [&](JX_HANDLE h) {
    if (!o.image.empty()) {
      if (!JX_Pos_PrintRasterImageFromFile(h, o.imageWidth, 0, o.image.c_str(), kDither.at(o.dither),
                                           kCompress.at(o.compress)))
        throw Failure(kExitInput, "cannot print the picture " + o.image + ": " + rollwise_last_error_message());
      if (!JX_Pos_FeedLine(h, 1)) FailWithLastError("cannot feed the paper");
    } else if (o.raw) {
      // Empty input writes nothing. A write that sends fewer bytes than the input, within 1000 ms,
      // fails the job.
      if (!input.empty() && JX_Port_Write(h, input.data(), int(input.size()), 1000) != int(input.size()))
        FailWithLastError("cannot make the job");
    } else if (o.text) {
      BuildText(h, o, input);
    } else {
      BuildMarkup(h, o, input);
    }
    // A cut is added after every kind of job when --cut is set.
    if (o.cut && !JX_Pos_FeedAndHalfCutPaper(h)) FailWithLastError("cannot cut the paper");
  };
  const Delivery d = Deliver(address, globals, build, o.wait);
  Emit(globals, d.result, d.human);
}

}  // namespace

// The options are made mutually consistent: --raw, --text and --image exclude each other,
// --encoding needs --text, and the picture options need --image.
void AddPrintCommand(CLI::App &app, const Globals &globals) {
  auto o = std::make_shared<PrintOptions>();
  CLI::App *cmd = app.add_subcommand("print", "Print a receipt document, raw bytes, text or a picture");
  cmd->add_option("file", o->file, "The document, text or bytes (- or nothing: standard input)");
  auto *raw = cmd->add_flag("--raw", o->raw, "Send the file's bytes as they are");
  auto *text = cmd->add_flag("--text", o->text, "Print plain UTF-8 text")->excludes(raw);
  cmd->add_option("--encoding", o->encoding, "Encoding the printer gets for --text")
      ->check(CLI::IsMember({"gbk", "big5", "sjis", "euc-kr", "utf8"}))
      ->needs(text);
  auto *image =
      cmd->add_option("--image", o->image, "Print a picture (PNG, JPEG, BMP, GIF, PNM)")->excludes(raw)->excludes(text);
  cmd->add_option("--image-width", o->imageWidth, "Scale the picture to this many dots wide")
      ->check(CLI::Range(1, 4096))
      ->needs(image);
  cmd->add_option("--dither", o->dither, "How grey becomes dots")
      ->check(CLI::IsMember({"ordered", "mean", "diffusion"}))
      ->needs(image);
  cmd->add_option("--compress", o->compress, "How the picture's dots are packed")
      ->check(CLI::IsMember({"none", "rle", "jbig"}))
      ->needs(image);
  cmd->add_option("--cpl", o->cpl, "Characters per line of a receipt document (48 on 80 mm paper)")
      ->check(CLI::Range(16, 96));
  cmd->add_flag("--cut", o->cut, "Cut the paper at the end");
  cmd->add_flag("--wait", o->wait, "Wait until the printer confirms it printed everything");
  cmd->callback([o, &globals] { Run(*o, globals); });
}

}  // namespace rwcli
