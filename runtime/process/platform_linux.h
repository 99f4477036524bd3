#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

// Linux-only helpers shared by the platform files named for Linux.
namespace kova {

/// The whole of a small file of /proc, or nothing when it cannot be read (the process has gone).
std::optional<std::string> read_proc_file(const std::string& path);

/// What /proc/PID/stat tells of a process: its state (field 3: 'Z' a zombie, 'T' stopped...),
/// its process group (field 5) and its start time in clock ticks since boot (field 22).
struct ProcStat {
  char state = 0;
  pid_t group = 0;
  unsigned long long start_time = 0;
};

/// The process's /proc/PID/stat, or nothing when it has gone or cannot be read.
std::optional<ProcStat> read_proc_stat(pid_t pid);

}  // namespace kova
