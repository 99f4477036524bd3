#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>
#include <utility>

#include "runtime/base/lookup.h"
#include "runtime/process/os_error.h"
#include "runtime/process/platform.h"
#include "runtime/process/process.h"

namespace kova {
namespace {

// Owns posix_spawn's two attribute objects so every exit path destroys them.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int prepare(const Command& command) {
    const Stream streams[3] = {command.in, command.out, command.err};
    if (command.in_descriptor >= 0) {
      if (int rc = posix_spawn_file_actions_adddup2(&actions_, command.in_descriptor, 0)) return rc;
    }
    for (int fd = command.in_descriptor >= 0 ? 1 : 0; fd < 3; ++fd) {
      if (streams[fd] != Stream::kNull) continue;
      int flags = fd == 0 ? O_RDONLY : O_WRONLY;
      if (int rc = posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", flags, 0)) return rc;
    }
    // A launcher that ignores SIGPIPE (as network code does) must not pass that on to its children.
    sigset_t defaults;
    sigfillset(&defaults);
    sigdelset(&defaults, SIGKILL);
    sigdelset(&defaults, SIGSTOP);
    sigset_t empty;
    sigemptyset(&empty);
    if (int rc = posix_spawnattr_setsigdefault(&attr_, &defaults)) return rc;
    if (int rc = posix_spawnattr_setsigmask(&attr_, &empty)) return rc;
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (command.own_process_group) {
      if (int rc = posix_spawnattr_setpgroup(&attr_, 0)) return rc;
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    return posix_spawnattr_setflags(&attr_, flags);
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attr() const { return &attr_; }

  /// Run after prepare(), whose attribute flags it may add to.
  int pass_only_standard_streams() { return kova::pass_only_standard_streams(actions_, attr_); }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

}  // namespace

Child::Child(Child&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      group_leader_(other.group_leader_),
      collected_elsewhere_(other.collected_elsewhere_),
      status_(other.status_) {}

Child& Child::operator=(Child&& other) noexcept {
  if (this == &other) return *this;
  pid_ = std::exchange(other.pid_, -1);
  group_leader_ = other.group_leader_;
  collected_elsewhere_ = other.collected_elsewhere_;
  status_ = other.status_;
  return *this;
}

// -1 would wait for any child of the launcher (WebKit's own among them), 0 for any in its group.
Result<ExitStatus> Child::wait() {
  if (status_) return *status_;
  if (pid_ <= 0 || collected_elsewhere_) return Error{os_error_text(ECHILD)};
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno == ECHILD) collected_elsewhere_ = true;
    if (errno != EINTR) return Error{os_error_text(errno)};
  }
  status_ = ExitStatus(status);
  return *status_;
}

Result<std::optional<ExitStatus>> Child::try_wait() {
  if (status_) return std::optional<ExitStatus>(*status_);
  if (pid_ <= 0 || collected_elsewhere_) return Error{os_error_text(ECHILD)};
  int status = 0;
  pid_t rc;
  do {
    rc = waitpid(pid_, &status, WNOHANG);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) {
    if (errno == ECHILD) collected_elsewhere_ = true;
    return Error{os_error_text(errno)};
  }
  if (rc == 0) return std::optional<ExitStatus>();
  status_ = ExitStatus(status);
  return std::optional<ExitStatus>(*status_);
}

Result<bool> Child::has_ended() {
  if (status_ || pid_ <= 0 || collected_elsewhere_) return true;
  siginfo_t info{};
  int rc;
  do {
    rc = waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0 && errno == ECHILD) {
    // Someone else collected it (a SIGCHLD set to be ignored does that): it is gone, and its id
    // free for another process, so it is never signalled again.
    collected_elsewhere_ = true;
    return true;
  }
  if (rc < 0) return Error{os_error_text(errno)};
  return info.si_pid != 0;
}

Result<void> Child::signal(int signal_number) {
  if (!may_signal()) return {};
  // Until it is collected the child keeps both its id and its group's id from being reused, so
  // neither signal can reach a stranger. The group alone would miss a leader that moved to
  // another group while a helper kept this one alive; the leader alone would miss the helpers.
  bool reached = group_leader_ && ::kill(-pid_, signal_number) == 0;
  if (::kill(pid_, signal_number) == 0) reached = true;
  if (!reached) return Error{os_error_text(errno)};
  return {};
}

Result<void> Child::kill() { return signal(SIGKILL); }

Result<Child> spawn(const Command& command, const Environment& env) {
  std::string program = command.program;
  if (program.find('/') == std::string::npos) {
    auto found = find_on_path(program, env);
    if (!found) return Error{os_error_text(ENOENT)};
    program = *found;
  }

  std::vector<std::string> environment = env.child_environment();
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::vector<std::string> arguments;
  arguments.reserve(command.args.size() + 1);
  arguments.push_back(command.program);
  arguments.insert(arguments.end(), command.args.begin(), command.args.end());
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  if (int rc = setup.prepare(command)) return Error{os_error_text(rc)};
  if (int rc = setup.pass_only_standard_streams()) return Error{os_error_text(rc)};
  pid_t pid = 0;
  // posix_spawn reports its failure as the return value, not through errno.
  int rc = posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), envp.data());
  if (rc != 0) return Error{os_error_text(rc)};
  return Child(pid, command.own_process_group);
}

void reap_in_background(Child child) {
  try {
    std::thread([child = std::move(child)]() mutable { (void)child.wait(); }).detach();
  } catch (const std::system_error&) {
  }
}

Result<ExitStatus> run(const Command& command, const Environment& env) {
  auto child = spawn(command, env);
  if (!child) return Error{child.error()};
  return child->wait();
}

}  // namespace kova
