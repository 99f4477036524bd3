#include "runtime/base/lookup.h"

#include <sys/stat.h>
#include <unistd.h>

namespace kova {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_executable_file(const std::string& path) {
  return is_regular_file(path) && access(path.c_str(), X_OK) == 0;
}

// What execvp searches when PATH is unset.
std::string default_path() {
  size_t size = confstr(_CS_PATH, nullptr, 0);
  if (size == 0) return "/usr/bin:/bin";
  std::string path(size, '\0');
  confstr(_CS_PATH, path.data(), size);
  path.resize(size - 1);
  return path;
}

}  // namespace

// A relative HOME ("Downloads") would make every candidate relative to the working directory.
std::optional<std::string> home_dir(const Environment& env) {
  if (auto home = env.get("HOME"); home && home->starts_with('/')) return home;
  return env.account_home();
}

std::optional<std::string> find_on_path(const std::string& name, const Environment& env) {
  if (name.empty()) return std::nullopt;
  auto path = env.get("PATH");
  if (!path) path = default_path();
  size_t start = 0;
  while (start <= path->size()) {
    size_t end = path->find(':', start);
    if (end == std::string::npos) end = path->size();
    // An empty or relative entry would resolve against whatever folder the launcher was started
    // in (a download folder, say), where anyone may have left an `sh`.
    std::string dir = path->substr(start, end - start);
    if (dir.starts_with('/')) {
      std::string candidate = dir + "/" + name;
      if (is_executable_file(candidate)) return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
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
