#pragma once

#include <optional>
#include <string>

// Linux-only helpers shared by the platform files named for Linux.
namespace kova {

/// The whole of a small file of /proc, or nothing when it cannot be read (the process has gone).
std::optional<std::string> read_proc_file(const std::string& path);

}  // namespace kova
