/*
 * Records the reason a device port open leaves behind when it returns null.
 */
#include "sdk/open_failure.h"

#include "base/last_error.h"
#include "rollwise.h"

namespace rw {

void RecordPortOpenFailure(bool portOpened, const char *what, const char *name, const std::string &why) {
  // After the port opened, a reason already recorded by the later failure is kept; only when none
  // is set does the general sentence go in.
  if (!portOpened)
    SetLastError(ROLLWISE_E_OPEN_FAILED, "cannot open the %s \"%s\": %s", what, name, why.c_str());
  else
    SetLastErrorIfNone(ROLLWISE_E_OPEN_FAILED, "the %s \"%s\" opened, but its handle could not be set up", what, name);
}

}  // namespace rw
