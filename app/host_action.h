#pragma once
// The launcher's own actions (an update asked for from the desktop), shown in the page as a
// press's action is: the scripts that tell the page, and the run on the command worker.
#include <functional>
#include <string>
#include <string_view>

#include "app/serial_worker.h"
#include "app/shell.h"
#include "runtime/base/result.h"
#include "runtime/commands/update.h"
#include "runtime/gateway/status.h"

namespace kova {

/// The event the page listens for on its window. Its detail is {"progress": text} while an action
/// of the launcher's own runs, and {"sentence": text, "status": record or null} once it has ended.
inline constexpr std::string_view kActionEvent = "kova-action";

/// The script that tells the page an action runs, at the step `progress` names.
std::string action_running_script(std::string_view progress);

/// The script that tells the page the action ended with `sentence`; `status_json` is the status
/// record after it, or "null".
std::string action_ended_script(std::string_view sentence, std::string_view status_json);

/// Runs `update` on the worker, behind whatever runs there, and shows it in the page: from the
/// moment it begins (kUpdatingProgress), each step it tells, and its end, with the status record
/// and its message for a sentence, or a refusal's sentence alone. A request that comes while one
/// is asked for or runs joins it: nothing more is queued. `running` says whether one is; it is
/// read and written on the UI thread only, and must outlive the worker's tasks.
void run_asked_update(SerialWorker& worker, Shell& shell, bool& running,
                      std::function<Result<LauncherStatus>(const UpdateProgress&)> update);

}  // namespace kova
