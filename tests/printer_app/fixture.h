// A virtual printer rendering into a temporary folder and the application
// with one printer, "receipt", attached to it over TCP.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "printer_app/harness.h"

namespace apptest {

class PrinterAppTest : public ::testing::Test {
 protected:
  // Each test calls Start before anything else. It makes the folder, starts the virtual printer
  // with its renders going to out_, then starts the application with one printer "receipt" using
  // `driver` on the printer's TCP port. Caller printer_args are kept, and the fixed ones are
  // appended after them.
  void Start(std::vector<std::string> printer_args = {}, const std::string &driver = "rollwise_80mm") {
    dir_ = MakeTempDir("printer-app");
    ASSERT_FALSE(dir_.empty());
    out_ = dir_ + "/out";
    ::mkdir(out_.c_str(), 0700);
    for (const char *a : {"--out", out_.c_str(), "--push-interval", "200"}) printer_args.emplace_back(a);
    printer_ = std::make_unique<rwtest::VPrinterProcess>(printer_args);
    ASSERT_TRUE(printer_->Ready());
    app_ = std::make_unique<AppProcess>(
        dir_, std::vector<std::string>{"--add", "receipt," + driver + ",socket://127.0.0.1:" +
                                                    std::to_string(printer_->TcpPort())});
    // An ASSERT here returns only from Start, so a test calling Start after a failed start still
    // goes on with app_ not ready.
    ASSERT_TRUE(app_->Ready()) << "the application did not start";
    uri_ = app_->PrinterUri("receipt");
  }

  // The application is stopped before the virtual printer it talks to. After a failure the folder
  // is kept and the application log printed, so the run can be examined.
  void TearDown() override {
    if (HasFailure() && app_) std::cerr << "application log:\n" << app_->Log();
    app_.reset();
    printer_.reset();
    if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);
  }

  std::string File(const std::string &name) const { return dir_ + "/" + name; }

  // A picture of `width` x `height`, white with a black rectangle.
  static Grey Picture(int width, int height, int bx, int by, int bw, int bh) {
    // Pixels are row-major, one byte each, 255 for white. The rectangle is not clipped, so bx+bw
    // and by+bh must lie inside the picture.
    Grey p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 255)};
    for (int y = by; y < by + bh; ++y)
      for (int x = bx; x < bx + bw; ++x) p.pixels[static_cast<size_t>(y) * width + x] = 0;
    return p;
  }

  std::string dir_, out_, uri_;
  std::unique_ptr<rwtest::VPrinterProcess> printer_;
  std::unique_ptr<AppProcess> app_;
};

}  // namespace apptest
