#pragma once

#include <string>

#include "runtime/base/environment.h"
#include "runtime/base/result.h"

namespace kova {

/// Opens a gateway desk ("trade" or "terminal": the trading desk; "control": the control desk,
/// compared exactly) in the default browser, once the gateway answers. Fails with "Start Kova
/// first" while it does not (whatever `which` is), "Unknown desk", or the handler's failure.
Result<void> open_desk(const std::string& which, const Environment& env = system_environment());

}  // namespace kova
