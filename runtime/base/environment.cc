/*
 * Answers lookups of variables and the home directory, and builds the environment for children,
 * from one of three sources: the live process, a fixed list, or a layer over another environment.
 * The list and the layer match names through has_name, and the layer keeps its own variables in a
 * fixed list.
 */
#include "runtime/base/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace kova {
namespace {

class SystemEnvironment : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  }

  std::optional<std::string> account_home() const override {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means the buffer was too small for the record, so it is doubled and the call
    // repeated. From 16384 bytes the last try is at 2 MiB; a failure there gives up. Other errors
    // leave found null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
      if (buffer.size() > (1u << 20)) return std::nullopt;
      buffer.resize(buffer.size() * 2);
    }
    if (!found || !found->pw_dir || found->pw_dir[0] == '\0') return std::nullopt;
    return std::string(found->pw_dir);
  }

  std::vector<std::string> child_environment() const override {
    static const std::string kOurs = std::string("DBUS_SESSION_BUS_ADDRESS=") + kNoSessionBus;
    std::vector<std::string> out;
    for (char** entry = environ; entry && *entry; ++entry) {
      // Only the exact placeholder entry is dropped; a real bus address under the same name still
      // reaches the child.
      if (*entry != kOurs) out.emplace_back(*entry);
    }
    return out;
  }
};

// The '=' must follow the name directly: "PATH=/bin" matches PATH but not PAT.
bool has_name(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
         entry[name.size()] == '=';
}

}  // namespace

const Environment& system_environment() {
  static const SystemEnvironment instance;
  return instance;
}

FixedEnvironment::FixedEnvironment(std::vector<std::string> variables,
                                   std::optional<std::string> account_home)
    : variables_(std::move(variables)), account_home_(std::move(account_home)) {}

std::optional<std::string> FixedEnvironment::get(const std::string& name) const {
  for (const auto& entry : variables_) {
    if (has_name(entry, name)) return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::optional<std::string> FixedEnvironment::account_home() const { return account_home_; }

std::vector<std::string> FixedEnvironment::child_environment() const { return variables_; }

void FixedEnvironment::set(const std::string& name, const std::string& value) {
  // Removing first leaves one entry per name, since get returns the first match; the new entry
  // goes to the end.
  unset(name);
  variables_.push_back(name + "=" + value);
}

void FixedEnvironment::unset(const std::string& name) {
  std::erase_if(variables_, [&](const std::string& entry) { return has_name(entry, name); });
}

// The base is kept by reference and must outlive this object.
LayeredEnvironment::LayeredEnvironment(const Environment& base) : base_(base), layer_({}) {}

std::optional<std::string> LayeredEnvironment::get(const std::string& name) const {
  // A variable put with an empty value still hides the base's, because it counts as found.
  if (auto value = layer_.get(name)) return value;
  return base_.get(name);
}

std::optional<std::string> LayeredEnvironment::account_home() const {
  return base_.account_home();
}

std::vector<std::string> LayeredEnvironment::child_environment() const {
  std::vector<std::string> out = base_.child_environment();
  for (const auto& entry : layer_.child_environment()) {
    const std::string name = entry.substr(0, entry.find('='));
    // The base's entry goes before the layer's is added, so a child never sees the name twice with
    // different values.
    std::erase_if(out, [&](const std::string& old) { return has_name(old, name); });
    out.push_back(entry);
  }
  return out;
}

void LayeredEnvironment::put(const std::string& name, const std::string& value) {
  layer_.set(name, value);
}

}  // namespace kova
