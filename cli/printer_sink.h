// Turns a laid-out receipt into printer commands through the SDK's
// receipt functions, on any handle (a memory buffer collects the job so
// that nothing reaches the printer unless all of it could be made).
#pragma once

#include <rollwise.h>

#include <optional>

#include "cli/markup/sink.h"

namespace rwcli {

class PrinterSink : public markup::Sink {
 public:
  explicit PrinterSink(JX_HANDLE handle) : handle_(handle) {}

  // The first command that failed, with its document line and reason.
  const std::optional<markup::Error> &Failure() const { return failure_; }

  void BeginLine(int number) override { line_ = number; }
  void Open() override;
  void Normal() override;
  void Area(int left, int width, int right) override;
  void Align(int align) override;
  void Absolute(int dots) override;
  void Relative(int dots) override;
  void Underline() override;
  void Emphasis() override;
  void Invert() override;
  void Scale(int marks) override;
  void Text(std::u32string_view text) override;
  void Rules(std::u32string_view boxes) override;
  void VerticalRules(const std::vector<int> &widths, int height) override;
  void LineFeed() override;
  void Cut() override;
  void Command(std::string_view bytes) override;
  void Image(std::string_view png) override;
  void QrCode(const markup::Symbol &symbol) override;
  void Barcode(const markup::Symbol &symbol) override;

 private:
  void Check(int result, const char *what);
  void Bytes(std::string_view bytes, const char *what);
  // Text goes out as UTF-8 in multi-byte mode; rules are drawn with the
  // box characters of code table 0 in single-byte mode.
  void MultiByte(bool on);

  JX_HANDLE handle_;
  int line_ = 0;
  bool multiByte_ = false;
  std::optional<markup::Error> failure_;
};

}  // namespace rwcli
