// Places a grey picture on the paper: a receipt takes it at its own size,
// shrunk to the head's width when wider (or widened to it when the job asks
// for fit or fill); a label takes it fitted inside the label and centred.
#pragma once

#include "printer_app/job_session.h"

#include <cstdint>

namespace printer_app {

// Prints one page of `copies`-agnostic content: the caller loops copies.
bool PrintPicture(JobSession &session, const uint8_t *grey, int width, int height);

// Largest picture taken, in pixels, before or after scaling.
inline constexpr long kMaxPicturePixels = 1L << 25;

}  // namespace printer_app
