#pragma once

namespace kova {

/// Builds the application and runs its window until it closes. Returns the process exit status:
/// 0 after a normal quit, 101 after a start-up failure (reported on standard error).
int run(int argc, char** argv);

}  // namespace kova
