#include "app/launcher.h"

#include <cstdio>

namespace kova {

int run(int, char**) {
  std::fputs("error while running Kova launcher: no window shell is built yet\n", stderr);
  return 101;
}

}  // namespace kova
