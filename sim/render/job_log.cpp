/*
 * Collects what happens during one job and turns it into that job's JSON line. Record, Skip and
 * Symbol each format one JSON object as a string and append it to their list. Once
 * kMaxListedEntries are held, a list only counts the overflow. Drawn counts are kept in drawn_.
 * TakeLine joins job, kind, file, the extra members, the counts and the three lists, then resets
 * the whole log so the next job starts empty. JsonString quotes every name and text passed in,
 * while fields and extra are inserted as given.
 */
#include "sim/render/job_log.h"

#include <cstdio>

#include "sim/render/render_limits.h"

namespace rwsim {
namespace {

// Skip shows at most this many command bytes in hex, and Symbol keeps at most this many data
// bytes.
constexpr size_t kShownCommandBytes = 16;
constexpr size_t kShownSymbolData = 256;

// Writes ,"name":[...] with the items as ready-made JSON. When entries were dropped it adds
// "nameUnlisted" with their count, e.g. "recordedUnlisted":3.
void AppendList(std::string &out, const char *name, const std::vector<std::string> &items, size_t unlisted) {
  out += ",\"";
  out += name;
  out += "\":[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += items[i];
  }
  out += ']';
  if (unlisted) {
    out += ",\"";
    out += name;
    out += "Unlisted\":" + std::to_string(unlisted);
  }
}

// Length of the UTF-8 character at s[i], or 0 when the bytes are not one.
size_t Utf8At(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // C2–DF lead two-byte characters, E0–EF three-byte and F0–F4 four-byte; C0, C1, F5 and above
  // never lead. Every continuation byte must have the form 10xxxxxx.
  const size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (!length || i + length > s.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

std::string JsonString(std::string_view bytes) {
  std::string out = "\"";
  for (size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // A valid multi-byte character is copied unchanged. Any other high byte falls through and is
    // escaped.
    if (b >= 0x80) {
      if (const size_t n = Utf8At(bytes, i)) {
        out.append(bytes.substr(i, n));
        i += n;
        continue;
      }
    }
    char escaped[8];
    if (b == '"' || b == '\\') {
      out += '\\';
      out += char(b);
    } else if (b < 0x20 || b >= 0x7F) {
      std::snprintf(escaped, sizeof escaped, "\\u%04x", b);
      out += escaped;
    } else {
      out += char(b);
    }
    ++i;
  }
  return out + "\"";
}

void JobLog::Record(uint64_t at, std::string_view what, std::string_view fields) {
  if (recorded_.size() >= kMaxListedEntries) {
    ++unlistedRecorded_;
    return;
  }
  // fields is appended raw, so it must already be valid JSON members.
  std::string entry = "{\"at\":" + std::to_string(at) + ",\"what\":" + JsonString(what);
  if (!fields.empty()) {
    entry += ',';
    entry += fields;
  }
  recorded_.push_back(entry + "}");
}

void JobLog::Skip(uint64_t at, const uint8_t *bytes, size_t n, std::string_view reason) {
  if (skipped_.size() >= kMaxListedEntries) {
    ++unlistedSkipped_;
    return;
  }
  std::string hex;
  // Gives "1b 40" for bytes 1B 40. Past 16 bytes " ..." is added, while length still reports the
  // full n.
  for (size_t i = 0; i < n && i < kShownCommandBytes; ++i) {
    char two[4];
    std::snprintf(two, sizeof two, i ? " %02x" : "%02x", bytes[i]);
    hex += two;
  }
  if (n > kShownCommandBytes) hex += " ...";
  skipped_.push_back("{\"at\":" + std::to_string(at) + ",\"length\":" + std::to_string(n) +
                     ",\"bytes\":\"" + hex + "\",\"reason\":" + JsonString(reason) + "}");
}

void JobLog::Symbol(std::string_view type, std::string_view data) {
  if (symbols_.size() >= kMaxListedEntries) {
    ++unlistedSymbols_;
    return;
  }
  symbols_.push_back("{\"type\":" + JsonString(type) + ",\"data\":" +
                     JsonString(data.substr(0, kShownSymbolData)) + "}");
}

// Symbols and drawn counts are not consulted, so a log holding only those counts as empty.
bool JobLog::Empty() const {
  return recorded_.empty() && skipped_.empty() && !unlistedRecorded_ && !unlistedSkipped_;
}

std::string JobLog::TakeLine(int job, std::string_view kind, std::string_view file, std::string_view extra) {
  std::string line = "{\"job\":" + std::to_string(job) + ",\"kind\":" + JsonString(kind) +
                     ",\"file\":" + (file.empty() ? std::string("null") : JsonString(file));
  if (!extra.empty()) {
    line += ',';
    line += extra;
  }
  const DrawnCounts &d = drawn_;
  line += ",\"drawn\":{\"characters\":" + std::to_string(d.characters) +
          ",\"images\":" + std::to_string(d.images) + ",\"barcodes\":" + std::to_string(d.barcodes) +
          ",\"qrCodes\":" + std::to_string(d.qrCodes) + ",\"pdf417\":" + std::to_string(d.pdf417) +
          ",\"lines\":" + std::to_string(d.lines) + ",\"shapes\":" + std::to_string(d.shapes) + "}";
  AppendList(line, "symbols", symbols_, unlistedSymbols_);
  AppendList(line, "recorded", recorded_, unlistedRecorded_);
  AppendList(line, "skipped", skipped_, unlistedSkipped_);
  line += '}';
  *this = JobLog();
  return line;
}

}  // namespace rwsim
