/*
 * Finds a program on PATH first, then at fixed places under the home folder, so a tool can be
 * found even when PATH lacks its folder.
 */
#include "runtime/lookup.h"

#include <sys/stat.h>

#include "runtime/process.h"

namespace kova {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts, while a folder or dangling
  // link does not.
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::optional<std::string> home_dir(const Environment& env) {
  // An empty HOME counts as unset: joined below, it would turn "bin/x" into "/bin/x".
  if (auto home = env.get("HOME"); home && !home->empty()) return home;
  return env.account_home();
}

std::optional<std::string> find_executable(const components::ExecutableFacts& facts,
                                           const Environment& env) {
  if (auto found = find_on_path(std::string(facts.name), env)) return found;
  auto home = home_dir(env);
  if (!home) return std::nullopt;
  for (auto candidate : facts.home_candidates) {
    std::string path = *home + "/" + std::string(candidate);
    if (is_regular_file(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> kova_bin(const Environment& env) {
  return find_executable(components::kKova, env);
}

std::optional<std::string> uv_bin(const Environment& env) {
  return find_executable(components::kUv, env);
}

}  // namespace kova
