/*
 * Turns each message into a script that runs at once in a loaded page and otherwise waits for
 * page_loaded. Notices queue up, while an action's step and its end each keep just the latest
 * script.
 */
#include "app/page_messages.h"

#include "app/bridge.h"
#include "app/host_action.h"

namespace kova {

void PageMessages::page_loaded(const RunScript& run) {
  loaded_ = true;
  for (const std::string& text : pending_notices_) run(notice_script(text));
  pending_notices_.clear();
  // An earlier action's end goes before the running step, so a newer action leaves the page busy.
  if (!pending_action_end_.empty()) run(pending_action_end_);
  pending_action_end_.clear();
  if (!running_action_.empty()) run(running_action_);
}

void PageMessages::forget() {
  loaded_ = false;
  pending_notices_.clear();
  pending_action_end_.clear();
}

void PageMessages::notify(const std::string& text, bool has_view, const RunScript& run) {
  if (!has_view) return;
  if (loaded_) {
    run(notice_script(text));
  } else {
    pending_notices_.push_back(text);
  }
}

void PageMessages::show_action(const std::string& progress, bool has_view, const RunScript& run) {
  running_action_ = action_running_script(progress);
  if (has_view && loaded_) run(running_action_);
}

void PageMessages::end_action(const std::string& sentence, const std::string& status_json,
                              bool has_view, const RunScript& run) {
  // Cleared even without a view, so no later load shows a finished action as running.
  running_action_.clear();
  if (!has_view) return;
  std::string script = action_ended_script(sentence, status_json);
  if (loaded_) {
    run(script);
  } else {
    pending_action_end_ = std::move(script);
  }
}

}  // namespace kova
