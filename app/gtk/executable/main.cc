// The executable on Linux. It answers the command line and hands a later start to the launcher
// already running in the session with GLib and GIO alone; only a start that shows the window
// loads it (window_module.h), from the private folder beside the executable.
#include <dlfcn.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/gtk/executable/later_start.h"
#include "app/gtk/executable/one_instance.h"
#include "app/gtk/executable/start_environment.h"
#include "app/gtk/executable/toolkit_options.h"
#include "app/gtk/window_module.h"

namespace {

constexpr char kFailed[] = "error while running Kova launcher: the window cannot be loaded: ";

// The module's place relative to the executable's folder is fixed when the program is built,
// the same in the build tree and wherever it is installed. Without /proc the folder is unknown,
// and a relative path would be looked up from the working directory, where anyone may have put a
// module: refused instead. A folder fixed at build time is no answer either: the build tree's
// executable would load an installed module of another build, and an install moved at install
// time (--prefix) would miss its own.
std::optional<std::string> window_module_path() {
  char executable[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", executable, sizeof executable);
  if (length <= 0 || length >= static_cast<ssize_t>(sizeof executable)) return std::nullopt;
  std::string path(executable, static_cast<size_t>(length));
  path.erase(path.rfind('/') + 1);
  return path + KOVA_WINDOW_MODULE;
}

int run_window(int argc, char** argv, bool alone, const std::string& start_token) {
  const auto path = window_module_path();
  if (!path) {
    std::fprintf(stderr,
                 "%s/proc/self/exe cannot be read, so the launcher cannot tell the folder it "
                 "was installed in; run it where /proc is mounted\n",
                 kFailed);
    return 101;
  }
  struct stat info {};
  if (stat(path->c_str(), &info) != 0 && errno == ENOENT) {
    std::fprintf(stderr,
                 "%s%s is missing; run the launcher from the folder it was installed in (a "
                 "link to it there will do), or install it again\n",
                 kFailed, path->c_str());
    return 101;
  }
  // Global, lazy: as if linked in, so that what GTK and WebKit load later finds them as before.
  void* module = dlopen(path->c_str(), RTLD_LAZY | RTLD_GLOBAL);
  auto entry =
      module ? reinterpret_cast<kova::gtk::WindowEntry>(dlsym(module, kova::gtk::kWindowEntryName))
             : nullptr;
  if (!entry) {
    std::fprintf(stderr, "%s%s\n", kFailed, dlerror());
    return 101;
  }
  return entry(argc, argv, alone, start_token.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // Refused here too, not only by the window: a later start with it would hand over and succeed.
  auto empty_display = kova::refuse_empty_display(argc, argv);
  std::optional<std::string> display;
  std::vector<char*> ours = kova::gtk::without_toolkit_options(argc, argv, &display);
  auto parsed = kova::parse_command_line(static_cast<int>(ours.size()), ours.data());
  const auto* answered = std::get_if<kova::CommandLineExit>(&parsed);
  if (!answered && empty_display) answered = &*empty_display;
  if (answered) {
    std::fputs(answered->text.c_str(), answered->status == 0 ? stdout : stderr);
    return answered->status;
  }
  const auto& launch = std::get<kova::LaunchOptions>(parsed);
  // Still one thread, and nothing connected: the environment is ours to change, and only here.
  const auto settled = kova::gtk::settle_start_environment(display);
  bool alone = false;
  if (!launch.automation && kova::gtk::session_bus_advertised()) {
    switch (kova::gtk::hand_to_running_launcher(launch, settled.start_token)) {
      case kova::gtk::HandOver::kDone:
        return 0;
      case kova::gtk::HandOver::kNoAnswer:
        // A launcher that does not answer is no reason not to start: run alone, as without a
        // bus, rather than wait on it again.
        alone = true;
        break;
      case kova::gtk::HandOver::kNoLauncher:
        break;
    }
  }
  return run_window(argc, argv, alone, settled.start_token);
}
