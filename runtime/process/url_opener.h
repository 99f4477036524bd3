#pragma once

#include <chrono>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/base/environment.h"
#include "runtime/base/result.h"

namespace kova {

/// How long the default handler has to fail before it counts as having opened the address.
/// Where no desktop environment is recognised, xdg-open runs the browser itself and lasts as long
/// as the browser does; a missing browser or an unknown scheme fails well within this.
inline constexpr std::chrono::milliseconds kHandlerGrace{1000};

/// Hands a web address to the system's default handler (which opens the default browser) and
/// waits for the handler program, at most `grace` on `clock`: one still running then has
/// succeeded, and is reaped in the background when it ends. Fails with the system's text when it cannot start, or
/// with "Launcher \"prog\" \"arg\"… failed with exit status: N" when it exits unsuccessfully.
Result<void> open_url(const std::string& url, const Environment& env = system_environment(),
                      std::chrono::milliseconds grace = kHandlerGrace,
                      Clock& clock = system_clock());

}  // namespace kova
