/*
 * Passes the caller's arguments to the launcher through a LauncherBuild.
 */
#include "app/gtk/window_module.h"

#include "app/launcher.h"

// C linkage keeps the symbol equal to kWindowEntryName.
extern "C" __attribute__((visibility("default"))) int kova_run_window(int argc, char** argv,
                                                                      bool alone,
                                                                      const char* start_token) {
  kova::LauncherBuild build;
  build.alone = alone;
  build.start_token = start_token;
  // Returns only for an answered command line or a failure; otherwise leave() ends the process.
  return kova::run(argc, argv, build);
}
