#pragma once

#include <string>

#include "runtime/environment.h"
#include "runtime/result.h"

namespace kova {

/// Hands a web address to the system's default handler (which opens the default browser) and
/// waits for the handler program to exit. Fails with the system's text when it cannot start, or
/// with "Launcher \"prog\" \"arg\"… failed with exit status: N" when it exits unsuccessfully.
Result<void> open_url(const std::string& url, const Environment& env = system_environment());

}  // namespace kova
