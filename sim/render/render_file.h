// Renders a captured byte stream (for example what a file port wrote) with
// the print engine: the preview behind `rollwise-render` and the virtual
// printer's --render option.
#pragma once

#include <functional>
#include <string>

#include "sim/render/print_engine.h"

namespace rwsim {

// Reads `path` in chunks through a PrintEngine and flushes it at the end.
// False with a reason when the file cannot be read or the output folder
// cannot be created; the jobs rendered before a read error are still
// reported.
bool RenderFile(const std::string &path, const EngineOptions &options,
                const std::function<void(const std::string &)> &onJob, std::string *error);

}  // namespace rwsim
