#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/assets.h"
#include "app/command_line.h"
#include "runtime/base/result.h"

namespace kova {

/// What the window shell needs from the launcher. The shell only transports: every decision
/// (who may call, what a message means, which addresses open) is made by these callbacks.
struct ShellOptions {
  std::span<const EmbeddedFile> assets;
  /// The window icon as PNG images, one per size.
  std::span<const std::span<const unsigned char>> icons_png;
  /// Injected into the top frame before any of the page's scripts.
  std::string injected_script;
  /// This start's command line. --automation lets WebKitWebDriver drive the window; such a run
  /// is always an instance of its own. Where a launcher already runs in the session, what the
  /// rest asks for (a desk: "terminal", "control") is handed to that one, and this start ends;
  /// otherwise a desk reaches on_desk_asked once the window is open.
  LaunchOptions launch;
  /// An instance of its own, even where a launcher already runs in the session: one that was
  /// found not answering.
  bool alone = false;
  /// The desktop's token this start was launched with, handed to the launcher already running
  /// with this start's request; empty for none. On Linux the executable takes it out of the
  /// environment before anything else runs (app/gtk/executable/start_environment.h).
  std::string start_token;
  /// A desk was asked for, by this start or by a later one in the same session, with the
  /// activation token that came with a later start's request (empty when none did). Called on
  /// the UI thread; the window is not brought forward for it.
  std::function<void(std::string desk, std::string activation_token)> on_desk_asked;
  /// An update was asked for, by this start or by a later one in the same session, with the
  /// activation token as for on_desk_asked. Called on the UI thread.
  std::function<void(std::string activation_token)> on_update_asked;
  /// Sent as the Content-Security-Policy header of every response for the page; empty sends none.
  std::string content_policy;
  /// A message the page posted to the bridge, with the address of the top-level page that was
  /// showing. Called on the UI thread; `reply` must be called exactly once, on the UI thread.
  std::function<void(std::string message, std::string page_uri,
                     std::function<void(std::string reply)> reply)>
      on_message;
  /// An address that a link or a script wanted to open in a new window; the shell opens none.
  std::function<void(std::string url)> on_new_window;
  /// The page's web process ended. True: load the page again; false: show `page_lost_text` in
  /// the window instead of the page, for the rest of the run.
  std::function<bool()> on_page_ended;
  std::string page_lost_text;
  /// SIGTERM, SIGHUP, SIGINT or SIGQUIT reached the launcher; the shell then quits as its keys
  /// do, and run() returns. Called on the UI thread. A signal that was ignored when the process
  /// started is left ignored.
  std::function<void(int signal_number)> on_ending_signal;
  /// The connection to the display broke, and the window with it: run() cannot return, so this
  /// must end the process. Called on the UI thread, from inside the toolkit.
  std::function<void()> on_display_lost;
};

/// The window shell as the launcher sees it: the toolkit's event loop, its one window, and what
/// the launcher asks of them while they run. One per process.
class Shell {
 public:
  virtual ~Shell() = default;

  /// Takes the toolkit's own options (GTK's --display, --class, --gdk-debug, …) out of the
  /// command line, before the launcher reads what is left. Opens no display.
  virtual void take_options(int& argc, char**& argv) = 0;

  /// Opens the main window showing our page and runs the event loop until the window closes.
  /// Where a launcher already runs in this session, hands it this start (it comes forward, or
  /// takes the desk asked for) and returns at once, having opened no window. Fails, before any
  /// window shows, with the reason (for example that no display can be opened).
  virtual Result<void> run(int& argc, char**& argv, const ShellOptions& options) = 0;

  /// Brings the window forward (deiconified, and focused where the window manager agrees), with
  /// the activation token of the request it answers: a desktop that prevents focus stealing
  /// lets it come forward with that, as it would not with the time of the answer. UI thread
  /// only; nothing happens while there is no window (before it opens, after it closed).
  virtual void present(const std::string& activation_token) = 0;

  /// Hands `text` to the page as the detail of a "kova-notice" event on its window, once the
  /// page has loaded: held while it loads, is loaded again or its web process restarts. UI
  /// thread only; dropped while there is no window or no page (given up) to show it.
  virtual void notify(std::string text) = 0;

  /// Shows the page that an action of the launcher's own runs, at the step `progress` names
  /// (action_running_script): it looks busy until end_action. A page that loads again meanwhile
  /// is shown it once loaded. UI thread only; nothing while there is no window.
  virtual void show_action(std::string progress) = 0;

  /// Ends that action in the page with its sentence and the status record after it ("null" when
  /// nothing changed; action_ended_script), held while the page loads, as a notice is. UI thread
  /// only; dropped while there is no window or no page.
  virtual void end_action(std::string sentence, std::string status_json) = 0;

  /// A token from the desktop for a program started now, on the user's last press in the
  /// window, so that it may come forward (a startup-notification id on X11, an xdg-activation
  /// token on Wayland); empty when the desktop gives none. UI thread only.
  virtual std::string launch_token() = 0;

  /// Queues a task on the UI thread's event loop, after those posted before it; callable from
  /// any thread. It never runs before the call returns, even where the loop is not running yet.
  virtual void post(std::function<void()> task) = 0;
};

/// This platform's shell: GTK and WebKitGTK on Linux, AppKit and WKWebView on macOS.
Shell& platform_shell();

}  // namespace kova
