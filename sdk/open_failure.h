// The reason an open of a device port records when it returns null.
#pragma once

#include <string>

namespace rw {

// `portOpened` false: the port did not open, for the reason `why` (a
// sentence naming the device and the system's reason). True: it opened,
// and what failed after it (a full handle table, an unanswered status push
// handshake) keeps the reason it recorded, or gets a general one.
void RecordPortOpenFailure(bool portOpened, const char *what, const char *name, const std::string &why);

}  // namespace rw
