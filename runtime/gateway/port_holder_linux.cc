#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "runtime/process/platform.h"

namespace kova {
namespace {

constexpr std::string_view kListenState = "0A";

// The kernel prints each 32-bit word of an address as it lies in memory, in hex.
bool parse_words(std::string_view hex, uint32_t* words, size_t count) {
  if (hex.size() != count * 8) return false;
  for (size_t i = 0; i < count; ++i) {
    std::string word(hex.substr(i * 8, 8));
    char* end = nullptr;
    words[i] = static_cast<uint32_t>(std::strtoul(word.c_str(), &end, 16));
    if (*end != '\0') return false;
  }
  return true;
}

// Whether a socket bound to this address would keep a gateway from binding 127.0.0.1.
bool covers_loopback(std::string_view hex) {
  if (hex.size() == 8) {
    uint32_t address = 0;
    if (!parse_words(hex, &address, 1)) return false;
    return address == htonl(INADDR_LOOPBACK) || address == htonl(INADDR_ANY);
  }
  in6_addr address{};
  if (!parse_words(hex, address.s6_addr32, 4)) return false;
  return IN6_IS_ADDR_UNSPECIFIED(&address) ||
         (IN6_IS_ADDR_V4MAPPED(&address) && address.s6_addr32[3] == htonl(INADDR_LOOPBACK));
}

// The inodes of the sockets listening on the port, from the kernel's tables for this network
// namespace. A line: "sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode …".
std::set<unsigned long> listening_inodes(std::uint16_t port) {
  std::set<unsigned long> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
      unsigned long inode = 0;
      if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode)) {
        continue;
      }
      size_t colon = local.find(':');
      if (state != kListenState || colon == std::string::npos || inode == 0) continue;
      if (std::strtoul(local.c_str() + colon + 1, nullptr, 16) != port) continue;
      if (covers_loopback(std::string_view(local).substr(0, colon))) inodes.insert(inode);
    }
  }
  return inodes;
}

// Whether one of the process's descriptors is one of the sockets. Another user's descriptors
// cannot be opened: that process is not seen.
bool holds_one_of(const std::string& pid, const std::set<unsigned long>& inodes) {
  std::string folder = "/proc/" + pid + "/fd";
  DIR* fds = opendir(folder.c_str());
  if (!fds) return false;
  bool found = false;
  char target[64];
  while (dirent* entry = readdir(fds)) {
    ssize_t length = readlinkat(dirfd(fds), entry->d_name, target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = '\0';
    unsigned long inode = 0;
    if (std::sscanf(target, "socket:[%lu]", &inode) == 1 && inodes.count(inode)) {
      found = true;
      break;
    }
  }
  closedir(fds);
  return found;
}

}  // namespace

std::vector<pid_t> port_listener_pids(std::uint16_t port) {
  std::vector<pid_t> pids;
  const auto inodes = listening_inodes(port);
  if (inodes.empty()) return pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* entry = readdir(proc)) {
    const char* name = entry->d_name;
    if (name[0] == '\0' || std::strspn(name, "0123456789") != std::strlen(name)) continue;
    if (holds_one_of(name, inodes)) pids.push_back(static_cast<pid_t>(std::atol(name)));
  }
  closedir(proc);
  std::sort(pids.begin(), pids.end());
  return pids;
}

}  // namespace kova
