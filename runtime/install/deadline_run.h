#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "runtime/base/clock.h"
#include "runtime/base/environment.h"
#include "runtime/base/result.h"
#include "runtime/process/exit_status.h"
#include "runtime/process/process.h"

namespace kova {

/// `command` with its standard streams on the null device and in a process group of its own, as
/// every run with a deadline starts.
Command quiet_in_own_group(Command command);

/// Runs `command` quiet and in a group of its own (quiet_in_own_group), and waits for it at most
/// `limit` on `clock`; past that its group is ended. While it runs it is in flight
/// (InstallInFlight, with `temp_file` if any), so the launcher's end ends it too. Its exit status;
/// nothing when it was ended (past its limit, or by the launcher's exit before it could be
/// recorded). Fails when it cannot start.
Result<std::optional<ExitStatus>> run_with_deadline(Command command, const Environment& env,
                                                    Clock& clock, std::chrono::milliseconds limit,
                                                    const std::string& temp_file = {});

}  // namespace kova
