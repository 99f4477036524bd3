#pragma once

#include <optional>
#include <string>

#include "runtime/base/components.h"
#include "runtime/base/environment.h"

namespace kova {

/// The user's home directory: HOME if it is an absolute path, else the account database's entry.
std::optional<std::string> home_dir(const Environment& env);

/// The full path of `name` along the environment's PATH: the first regular file (after following
/// symlinks) that the user may execute. With PATH unset, the system's default path (as execvp
/// searches it). Only absolute folders are searched: an empty or relative entry never stands for
/// the working directory. Nothing when there is no match, or on any error.
std::optional<std::string> find_on_path(const std::string& name, const Environment& env);

/// An executable along PATH (must be executable), else the first home candidate that is a
/// regular file (execute permission not required). Never fails: a missing tool is nothing.
std::optional<std::string> find_executable(const components::ExecutableFacts& facts,
                                           const Environment& env);

std::optional<std::string> kova_bin(const Environment& env = system_environment());
std::optional<std::string> uv_bin(const Environment& env = system_environment());

}  // namespace kova
