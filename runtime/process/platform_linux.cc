/*
 * Answers questions about processes from the text files under /proc, and wraps the Linux and glibc
 * calls for spawning, pipes and error texts. The process queries build on read_proc_file and
 * read_proc_stat. A process can vanish between two reads, so an unreadable entry yields an empty
 * result or is passed over.
 */
#include "runtime/process/platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "runtime/process/os_error.h"
#include "runtime/process/platform_linux.h"

namespace kova {

// Reads in chunks until end of file, because /proc files do not report a useful size. Only a
// failed open returns nothing; a read error other than EINTR ends the loop with the text gathered
// so far.
std::optional<std::string> read_proc_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return text;
}

std::optional<ProcStat> read_proc_stat(pid_t pid) {
  auto text = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  // After the name in parentheses (which may itself hold blanks and parentheses) come the other
  // fields, the state first.
  size_t name_end = text ? text->rfind(')') : std::string::npos;
  if (name_end == std::string::npos) return std::nullopt;
  ProcStat stat;
  int group = 0;
  // Starred fields are skipped and not counted, so a full match returns 3: state, process group
  // and start time. The start time is in clock ticks since boot.
  if (std::sscanf(text->c_str() + name_end + 1,
                  " %c %*d %d %*d %*d %*d %*u %*u %*u %*u %*u %*u"
                  " %*u %*d %*d %*d %*d %*d %*d %llu",
                  &stat.state, &group, &stat.start_time) != 3) {
    return std::nullopt;
  }
  stat.group = static_cast<pid_t>(group);
  return stat;
}

namespace {

// The first test rejects an empty name, for which both lengths would be 0. "412" passes, "self"
// does not.
bool is_process_id(const char* name) {
  return name[0] != '\0' && std::strspn(name, "0123456789") == std::strlen(name);
}

}  // namespace

int pass_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t&) {
  // The window toolkit and its helpers open descriptors without close-on-exec; close them all.
  return posix_spawn_file_actions_addclosefrom_np(&actions, 3);
}

int make_private_pipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0 ? 0 : errno; }

// xdg-open takes no "--": it accepts exactly one address.
Command handler_command(const std::string& url) { return {"xdg-open", {url}}; }

std::string error_description(int error_number) {
  // glibc's untranslated table; it knows nothing of numbers outside it.
  if (const char* text = strerrordesc_np(error_number)) return text;
  return "Unknown error " + std::to_string(error_number);
}

// There is no lookup by group, so this walks every process and stops at the first live member.
Result<bool> group_has_live_members(pid_t pgid) {
  DIR* proc = opendir("/proc");
  if (!proc) return Error{os_error_text(errno)};
  bool found = false;
  while (dirent* entry = readdir(proc)) {
    if (!is_process_id(entry->d_name)) continue;
    auto stat = read_proc_stat(static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10)));
    if (!stat) continue;
    // Z is a zombie and X a dead process: both may still be listed though they have ended.
    if (stat->group == pgid && stat->state != 'Z' && stat->state != 'X') {
      found = true;
      break;
    }
  }
  closedir(proc);
  return found;
}

std::string process_name(pid_t pid) {
  std::string name = read_proc_file("/proc/" + std::to_string(pid) + "/comm").value_or("");
  // The kernel ends comm with a newline that is not part of the name.
  if (name.ends_with('\n')) name.pop_back();
  return name;
}

// Each argument ends in a NUL: "ls", NUL, "-l", NUL gives two entries, and an empty argument
// between two NULs is kept.
std::vector<std::string> process_arguments(pid_t pid) {
  std::string line = read_proc_file("/proc/" + std::to_string(pid) + "/cmdline").value_or("");
  std::vector<std::string> arguments;
  size_t start = 0;
  while (start < line.size()) {
    size_t end = line.find('\0', start);
    // A process can overwrite its argument area, so the last piece may lack its NUL.
    if (end == std::string::npos) end = line.size();
    arguments.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace kova
