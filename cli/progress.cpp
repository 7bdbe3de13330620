/*
 * Reports a transfer's progress to one stream. The start time is taken at construction, Update
 * clamps the count and throttles output, Line formats one report, and Finish closes it. On a
 * terminal the bar is redrawn in place at most every 100 ms; otherwise a line is written each time
 * a new tenth is reached.
 */
#include "cli/progress.h"

#include <algorithm>

namespace rwcli {

// A total of 0 becomes 1, so the share and tenth divisions never divide by zero.
Progress::Progress(std::string label, uint64_t total, FILE *out, bool terminal)
    : label_(std::move(label)), total_(std::max<uint64_t>(total, 1)), out_(out), terminal_(terminal) {}

std::string Progress::Bytes(double bytes) {
  char text[32];
  // Examples: 1536 gives "1.5 KiB", and 1048576 gives "1.00 MiB".
  if (bytes < 1024)
    std::snprintf(text, sizeof text, "%.0f B", bytes);
  else if (bytes < 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f KiB", bytes / 1024);
  else
    std::snprintf(text, sizeof text, "%.2f MiB", bytes / (1024 * 1024));
  return text;
}

std::string Progress::Line(uint64_t done) const {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double rate = seconds > 0 ? double(done) / seconds : 0;
  const double share = double(done) / double(total_);
  char eta[32] = "--:--";
  // Rate is measured from construction. With 1 MiB done after 2 s of a 3 MiB total, the rate is
  // 524288 B/s and 2 MiB remain, so left = 4 and the ETA is "0:04". The ETA stays "--:--" while
  // the rate is zero.
  if (rate > 0 && done < total_) {
    const long left = long(double(total_ - done) / rate + 0.5);
    std::snprintf(eta, sizeof eta, "%ld:%02ld", left / 60, left % 60);
  } else if (done >= total_) {
    std::snprintf(eta, sizeof eta, "0:00");
  }
  char line[256];
  if (terminal_) {
    constexpr int kWidth = 30;
    // Example: 50% fills 15 of 30 cells. The leading \r returns to the start of the line and the
    // trailing escape clears any leftover text.
    const int filled = std::clamp(int(share * kWidth), 0, kWidth);
    std::string bar(size_t(filled), '#');
    bar.append(size_t(kWidth - filled), '.');
    std::snprintf(line, sizeof line, "\r%s [%s] %3d%%  %s / %s  %s/s  ETA %s\x1b[K", label_.c_str(), bar.c_str(),
                  int(share * 100), Bytes(double(done)).c_str(), Bytes(double(total_)).c_str(), Bytes(rate).c_str(),
                  eta);
  } else {
    std::snprintf(line, sizeof line, "%s: %3d%%  %llu of %llu bytes  %s/s  ETA %s\n", label_.c_str(), int(share * 100),
                  static_cast<unsigned long long>(done), static_cast<unsigned long long>(total_), Bytes(rate).c_str(),
                  eta);
  }
  return line;
}

void Progress::Update(uint64_t done) {
  done_ = std::min(done, total_);
  const auto now = std::chrono::steady_clock::now();
  if (terminal_) {
    // The first call always draws because started_ is false. A complete count always draws, so
    // 100% is never dropped.
    if (started_ && now - drawn_ < std::chrono::milliseconds(100) && done_ < total_) return;
    drawn_ = now;
  } else {
    // The tenth runs from 0 to 10, and tenth_ starts at -1 so the first update prints. For
    // example, 35 of 100 gives 3.
    const int tenth = int(done_ * 10 / total_);
    if (tenth == tenth_) return;
    tenth_ = tenth;
  }
  started_ = true;
  std::fputs(Line(done_).c_str(), out_);
  std::fflush(out_);
}

void Progress::Finish(const std::string &outcome) {
  // The terminal bar ends without a newline, so one is added, but only when a bar was actually
  // drawn.
  if (terminal_ && started_) std::fputs("\n", out_);
  std::fprintf(out_, "%s: %s\n", label_.c_str(), outcome.c_str());
  std::fflush(out_);
}

}  // namespace rwcli
