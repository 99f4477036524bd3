#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kova {

/// What the launcher reads of its surroundings: environment variables, the account database's home
/// directory, and the environment handed to children. Tests substitute a fake so that they never
/// depend on the developer's own PATH or HOME.
class Environment {
 public:
  virtual ~Environment() = default;
  /// The variable's value, or nothing when it is not set.
  virtual std::optional<std::string> get(const std::string& name) const = 0;
  /// The home directory recorded for the real user id in the account database, if any.
  virtual std::optional<std::string> account_home() const = 0;
  /// "NAME=VALUE" entries for a child's environment: everything the launcher has, unchanged.
  virtual std::vector<std::string> child_environment() const = 0;
};

/// What the executable sets DBUS_SESSION_BUS_ADDRESS to in a session that has no bus, so that no
/// library in the launcher starts one of its own. It is the launcher's alone: the process's
/// environment hands its children the variable as the session had it, unset.
inline constexpr char kNoSessionBus[] = "disabled:";

/// The process's own environment, read afresh on every call.
const Environment& system_environment();

/// An environment of given variables; children see exactly these.
class FixedEnvironment : public Environment {
 public:
  FixedEnvironment(std::vector<std::string> variables, std::optional<std::string> account_home = {});
  std::optional<std::string> get(const std::string& name) const override;
  std::optional<std::string> account_home() const override;
  std::vector<std::string> child_environment() const override;
  /// Sets or replaces one variable.
  void set(const std::string& name, const std::string& value);
  void unset(const std::string& name);

 private:
  std::vector<std::string> variables_;
  std::optional<std::string> account_home_;
};

/// Another environment with a few variables put over it, for the programs started while they are
/// there; the launcher hands the desktop's activation token for one command to the default
/// handler this way. Not thread-safe: change it only where the commands run.
class LayeredEnvironment : public Environment {
 public:
  explicit LayeredEnvironment(const Environment& base);
  std::optional<std::string> get(const std::string& name) const override;
  std::optional<std::string> account_home() const override;
  std::vector<std::string> child_environment() const override;
  /// Sets or replaces one variable over the base.
  void put(const std::string& name, const std::string& value);

 private:
  const Environment& base_;
  FixedEnvironment layer_;
};

}  // namespace kova
