#pragma once
// The window lives in a private shared module beside the executable, loaded only by the start
// that shows it: the launcher with its shell, WebKitGTK and the HTTP client. A start that only
// answers its command line, or hands itself to the launcher already running, maps none of them.

/// The module's one entry point: runs the launcher (kova::run) on the whole command line, GTK's
/// options included, as an instance of its own when `alone`, with the token this start was
/// launched with (start_environment.h). The executable looks it up by name.
extern "C" int kova_run_window(int argc, char** argv, bool alone, const char* start_token);

namespace kova::gtk {

using WindowEntry = decltype(&kova_run_window);
inline constexpr char kWindowEntryName[] = "kova_run_window";

}  // namespace kova::gtk
