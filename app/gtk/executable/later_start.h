#pragma once
// A start handed to the launcher already running in the session, by the executable alone: the
// window module never offers a start, so nothing of this is built into it.
#include <string>

#include "app/command_line.h"

namespace kova::gtk {

/// What became of a start offered to the launcher running in the session.
enum class HandOver {
  kDone,
  /// A launcher holds the name but did not answer within kRunningLauncherWait.
  kNoAnswer,
  /// None runs, or the bus would not tell.
  kNoLauncher,
};

/// Offers this start to the launcher running in the session, with GIO alone: it takes the
/// action the command line asks for, or comes forward, and is sent `start_token` (the token
/// this start was launched with; empty for none). Needs a session bus.
HandOver hand_to_running_launcher(const LaunchOptions& launch, const std::string& start_token);

}  // namespace kova::gtk
