// What happens between two pictures: commands recorded (drawer, beep,
// black mark, settings), commands skipped (unknown, unsupported, malformed,
// truncated, refused), symbols drawn with their data, and counts of what
// was drawn. Each finished picture takes the log into its JSON line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rwsim {

// A JSON string literal; bytes that are not UTF-8 text become \u00XX.
std::string JsonString(std::string_view bytes);

struct DrawnCounts {
  int characters = 0;
  int images = 0;
  int barcodes = 0;
  int qrCodes = 0;
  int pdf417 = 0;
  int lines = 0;
  int shapes = 0;
};

class JobLog {
 public:
  // `fields` continues the JSON object after "what", e.g. "\"pin\":0".
  void Record(uint64_t at, std::string_view what, std::string_view fields = {});
  void Skip(uint64_t at, const uint8_t *bytes, size_t n, std::string_view reason);
  void Symbol(std::string_view type, std::string_view data);
  DrawnCounts &Drawn() { return drawn_; }

  bool Empty() const;
  // The JSON line of one job: {"job":..,"kind":..,"file":..,<extra>, then
  // the drawn counts, symbols, recorded and skipped lists}; clears the log.
  std::string TakeLine(int job, std::string_view kind, std::string_view file, std::string_view extra);

 private:
  std::vector<std::string> recorded_, skipped_, symbols_;
  size_t unlistedRecorded_ = 0, unlistedSkipped_ = 0, unlistedSymbols_ = 0;
  DrawnCounts drawn_;
};

}  // namespace rwsim
