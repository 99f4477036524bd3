#pragma once
// What the launcher tells its page outside any call the page made: notices, and the steps and end
// of an action of its own. Held while the page loads, told once it has; the same in every shell.
#include <functional>
#include <string>
#include <vector>

namespace kova {

/// One per window, on the UI thread only. The shell reports the page's loads and ends, and runs
/// in the page the scripts it is handed; `has_view` says whether there is a page to tell at all
/// (none before the window opens, after it closed, or once the page was given up).
class PageMessages {
 public:
  using RunScript = std::function<void(const std::string& script)>;

  /// A load of the page started, or its web process ended: what comes now waits for the page
  /// that replaces it.
  void page_unloaded() { loaded_ = false; }
  /// The page finished loading: what waited is told, oldest first, then the action under way,
  /// so that a page loaded in the middle of it comes back busy.
  void page_loaded(const RunScript& run);
  /// The view is gone: what waited is dropped, with nobody left to tell.
  void forget();

  /// A notice (the detail of a "kova-notice" event), dropped without a view.
  void notify(const std::string& text, bool has_view, const RunScript& run);
  /// The launcher's own action is at the step `progress`; told again at every load until it ends.
  void show_action(const std::string& progress, bool has_view, const RunScript& run);
  /// That action ended with `sentence` and the status record after it; held like a notice.
  void end_action(const std::string& sentence, const std::string& status_json, bool has_view,
                  const RunScript& run);

 private:
  bool loaded_ = false;
  std::vector<std::string> pending_notices_;
  std::string running_action_;
  std::string pending_action_end_;
};

}  // namespace kova
