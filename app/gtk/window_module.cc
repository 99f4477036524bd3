#include "app/gtk/window_module.h"

#include "app/launcher.h"

extern "C" __attribute__((visibility("default"))) int kova_run_window(int argc, char** argv,
                                                                      bool alone) {
  kova::LauncherBuild build;
  build.alone = alone;
  return kova::run(argc, argv, build);
}
