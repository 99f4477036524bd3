#include "runtime/process/platform.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <libproc.h>
#include <netinet/in.h>
#include <sys/proc.h>
#include <sys/proc_info.h>
#include <sys/sysctl.h>
#include <unistd.h>
#include <xlocale.h>  // newlocale and uselocale, which POSIX places in <locale.h>

#include <algorithm>
#include <cstring>

#include "runtime/process/os_error.h"

namespace kova {

int pass_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attr) {
  // Apple's posix_spawn has no closefrom action; instead every descriptor is closed on exec
  // unless a file action names it.
  for (int fd = 0; fd < 3; ++fd) {
    // Inheriting a descriptor that is not open fails the whole spawn with EBADF; a launcher
    // started with one of them closed passes it on closed, as on Linux.
    if (fcntl(fd, F_GETFD) == -1) continue;
    if (int rc = posix_spawn_file_actions_addinherit_np(&actions, fd)) return rc;
  }
  short flags = 0;
  if (int rc = posix_spawnattr_getflags(&attr, &flags)) return rc;
  return posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_CLOEXEC_DEFAULT));
}

// No pipe2 here: a child that another thread starts between the two calls may inherit the ends.
int make_private_pipe(int ends[2]) {
  if (pipe(ends) != 0) return errno;
  for (int i = 0; i < 2; ++i) {
    if (fcntl(ends[i], F_SETFD, FD_CLOEXEC) != 0) {
      int error = errno;
      close(ends[0]);
      close(ends[1]);
      return error;
    }
  }
  return 0;
}

// "--" ends open's options, so an address can never be read as one.
Command handler_command(const std::string& url) { return {"/usr/bin/open", {"--", url}}; }

// strerror_r follows the locale where the system has translations: read it under the C locale,
// on this thread only.
std::string error_description(int error_number) {
  locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  locale_t previous = c_locale ? uselocale(c_locale) : static_cast<locale_t>(0);
  char buffer[256];
  bool found = strerror_r(error_number, buffer, sizeof buffer) == 0;
  if (c_locale) {
    uselocale(previous);
    freelocale(c_locale);
  }
  return found ? std::string(buffer) : "Unknown error " + std::to_string(error_number);
}

namespace {

// The process ids of a libproc listing (every process, or one group's). Fails with errno.
Result<std::vector<pid_t>> list_pids(uint32_t type, uint32_t type_info) {
  int bytes = proc_listpids(type, type_info, nullptr, 0);
  if (bytes < 0) return Error{os_error_text(errno)};
  // Room for the processes started between the two calls.
  std::vector<pid_t> pids(static_cast<size_t>(bytes) / sizeof(pid_t) + 64);
  bytes = proc_listpids(type, type_info, pids.data(), static_cast<int>(pids.size() * sizeof(pid_t)));
  if (bytes < 0) return Error{os_error_text(errno)};
  pids.resize(static_cast<size_t>(bytes) / sizeof(pid_t));
  std::erase(pids, 0);
  return pids;
}

// Whether a socket bound to this address would keep a gateway from binding 127.0.0.1.
bool covers_loopback(const in_sockinfo& socket) {
  if (socket.insi_vflag & INI_IPV4) {
    in_addr_t address = socket.insi_laddr.ina_46.i46a_addr4.s_addr;
    if (address == htonl(INADDR_LOOPBACK) || address == htonl(INADDR_ANY)) return true;
  }
  if (socket.insi_vflag & INI_IPV6) {
    const in6_addr& address = socket.insi_laddr.ina_6;
    if (IN6_IS_ADDR_UNSPECIFIED(&address)) return true;
  }
  return false;
}

bool listens_on(pid_t pid, const proc_fdinfo& descriptor, std::uint16_t port) {
  if (descriptor.proc_fdtype != PROX_FDTYPE_SOCKET) return false;
  socket_fdinfo info{};
  int size = proc_pidfdinfo(pid, descriptor.proc_fd, PROC_PIDFDSOCKETINFO, &info, sizeof info);
  if (size != static_cast<int>(sizeof info) || info.psi.soi_kind != SOCKINFO_TCP) return false;
  const tcp_sockinfo& tcp = info.psi.soi_proto.pri_tcp;
  // The port is kept in network order.
  return tcp.tcpsi_state == TSI_S_LISTEN &&
         ntohs(static_cast<uint16_t>(tcp.tcpsi_ini.insi_lport)) == port &&
         covers_loopback(tcp.tcpsi_ini);
}

// Another user's process refuses the listing of its descriptors: it is not seen.
bool holds_listener(pid_t pid, std::uint16_t port) {
  int bytes = proc_pidinfo(pid, PROC_PIDLISTFDS, 0, nullptr, 0);
  if (bytes <= 0) return false;
  std::vector<proc_fdinfo> descriptors(static_cast<size_t>(bytes) / sizeof(proc_fdinfo) + 16);
  bytes = proc_pidinfo(pid, PROC_PIDLISTFDS, 0, descriptors.data(),
                       static_cast<int>(descriptors.size() * sizeof(proc_fdinfo)));
  if (bytes <= 0) return false;
  descriptors.resize(static_cast<size_t>(bytes) / sizeof(proc_fdinfo));
  return std::any_of(descriptors.begin(), descriptors.end(),
                     [&](const proc_fdinfo& descriptor) { return listens_on(pid, descriptor, port); });
}

}  // namespace

Result<bool> group_has_live_members(pid_t pgid) {
  auto pids = list_pids(PROC_PGRP_ONLY, static_cast<uint32_t>(pgid));
  if (!pids) return Error{pids.error()};
  for (pid_t pid : *pids) {
    proc_bsdinfo info{};
    // A process that has gone since the listing answers nothing.
    if (proc_pidinfo(pid, PROC_PIDTBSDINFO, 0, &info, sizeof info) != static_cast<int>(sizeof info)) {
      continue;
    }
    if (static_cast<pid_t>(info.pbi_pgid) == pgid && info.pbi_status != SZOMB) return true;
  }
  return false;
}

std::vector<pid_t> port_listener_pids(std::uint16_t port) {
  std::vector<pid_t> holders;
  auto pids = list_pids(PROC_ALL_PIDS, 0);
  if (!pids) return holders;
  for (pid_t pid : *pids) {
    if (holds_listener(pid, port)) holders.push_back(pid);
  }
  std::sort(holders.begin(), holders.end());
  return holders;
}

std::string process_name(pid_t pid) {
  char name[2 * MAXCOMLEN + 1] = {};
  if (proc_name(pid, name, sizeof name) <= 0) return "";
  return name;
}

// KERN_PROCARGS2 gives the argument count, the executable's path, padding, then the arguments,
// each ended by a NUL.
std::vector<std::string> process_arguments(pid_t pid) {
  int argument_max = 0;
  size_t size = sizeof argument_max;
  int max_query[2] = {CTL_KERN, KERN_ARGMAX};
  if (sysctl(max_query, 2, &argument_max, &size, nullptr, 0) != 0 || argument_max <= 0) return {};
  std::vector<char> buffer(static_cast<size_t>(argument_max));
  size = buffer.size();
  int query[3] = {CTL_KERN, KERN_PROCARGS2, pid};
  if (sysctl(query, 3, buffer.data(), &size, nullptr, 0) != 0 || size < sizeof(int)) return {};
  int count = 0;
  std::memcpy(&count, buffer.data(), sizeof count);
  size_t at = sizeof count;
  while (at < size && buffer[at] != '\0') ++at;  // the executable's path
  while (at < size && buffer[at] == '\0') ++at;
  std::vector<std::string> arguments;
  for (int i = 0; i < count && at < size; ++i) {
    size_t end = at;
    while (end < size && buffer[end] != '\0') ++end;
    arguments.emplace_back(buffer.data() + at, end - at);
    at = end + 1;
  }
  return arguments;
}

}  // namespace kova
