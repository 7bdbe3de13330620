// Why a picture was refused. Each records the reason (invalid argument)
// where the refusal is found and gives nothing, so that `return
// PictureRefused(...)` ends an optional-returning step.
#pragma once

#include <cstdint>
#include <optional>

#include "base/printf_format.h"

namespace rw {

std::nullopt_t PictureRefused(const char *format, ...) __attribute__((format(ROLLWISE_PRINTF, 1, 2)));
// "the PNG picture is 9000x9000 dots; ..." with the limit in the sentence.
std::nullopt_t PictureSizeRefused(const char *what, int64_t width, int64_t height);

}  // namespace rw
