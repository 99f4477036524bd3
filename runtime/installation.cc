#include "runtime/installation.h"

#include <optional>

#include "runtime/health_probe.h"
#include "runtime/lookup.h"
#include "runtime/process.h"

namespace kova {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kInstallPollInterval{100};

// $1 is the installer's address, $2 its expected SHA-256 or empty, $3 to $5 curl's connect
// timeout and low-speed limit (bytes a second, seconds). The EXIT trap keeps $? of the last
// command, so the line ends with the installer's own status; the signal trap turns an interrupted
// run (the SIGTERM of a deadline) into a failure after the same clean-up. The checksum falls back
// to shasum where sha256sum does not exist (macOS).
constexpr std::string_view kInstallerScript =
    "f=$(mktemp) || exit 1; "
    "trap 'rm -f \"$f\"' EXIT; trap 'exit 1' HUP INT TERM; "
    "curl --proto '=https' --proto-redir '=https' --tlsv1.2 --fail --silent --show-error --location "
    "--connect-timeout \"$3\" --speed-limit \"$4\" --speed-time \"$5\" "
    "--output \"$f\" --url \"$1\" || exit 1; "
    "if [ -n \"$2\" ]; then "
    "sum=$(sha256sum < \"$f\" 2>/dev/null || shasum -a 256 < \"$f\") || exit 1; "
    "[ \"${sum%% *}\" = \"$2\" ] || exit 1; "
    "fi; "
    "sh \"$f\"";

constexpr std::string_view kKovaNotFound =
    "Kova installed but not found on PATH. Restart Kova and try again.";

// Installers and uv run in a process group of their own, so that a run past its deadline can be
// ended with every helper it started. A group that is not the terminal's foreground one is
// stopped by SIGTTIN when it reads the terminal, so standard input is the null device rather than
// the launcher's: nothing they run asks a question. Their output is dropped there too, so it can
// neither fill a pipe the launcher would have to drain nor reach the user.
Command quiet(Command command) {
  command.in = command.out = command.err = Stream::kNull;
  command.own_process_group = true;
  return command;
}

// Runs the command and waits for it, at most `limit` on the clock; past that its group is ended
// and the answer is nothing. Helpers that outlive the program itself are ended with it.
Result<std::optional<ExitStatus>> run_within(const Command& command, const Environment& env,
                                             Clock& clock, milliseconds limit) {
  auto child = spawn(command, env);
  if (!child) return Error{child.error()};
  const auto deadline = clock.now() + limit;
  for (;;) {
    auto ended = child->has_ended();
    if (!ended.ok() || clock.now() >= deadline) {
      (void)end_child(*child, clock);
      if (!ended.ok()) return Error{ended.error()};
      return std::optional<ExitStatus>();
    }
    if (ended.value()) {
      (void)child->kill();  // only what is left in the group: the program itself has ended
      auto status = child->wait();
      if (!status) return Error{status.error()};
      return std::optional<ExitStatus>(*status);
    }
    clock.sleep_for(kInstallPollInterval);
  }
}

}  // namespace

Command uv_installer_command(const InstallerSource& source) {
  return quiet({"sh",
                {"-c", std::string(kInstallerScript), "sh", source.url, source.sha256,
                 std::to_string(source.connect_timeout.count()),
                 std::to_string(source.low_speed_bytes),
                 std::to_string(source.low_speed_time.count())}});
}

Result<void> install_uv(const Environment& env, const InstallerSource& source, Clock& clock) {
  if (uv_bin(env)) return {};
  auto status = run_within(uv_installer_command(source), env, clock, kUvInstallerDeadline);
  if (!status) return Error{"Failed to launch uv installer: " + status.error()};
  if (!status->has_value() || !status->value().success()) {
    return Error{"uv installer exited with an error"};
  }
  if (!uv_bin(env)) return Error{"uv installed but not found on PATH. Restart Kova and try again."};
  return {};
}

Result<void> install_kova(const Environment& env, Clock& clock) {
  if (kova_bin(env)) return {};
  auto uv = uv_bin(env);
  if (!uv) return Error{"uv is not installed"};

  const std::string specifications[] = {
      std::string(components::kPackageFromIndex),
      std::string(components::kPackageFromGitPrefix) + std::string(components::kKovaGitUrl),
  };
  std::string last_error;
  for (const auto& specification : specifications) {
    Command command{*uv, {components::kUvToolInstallArgs.begin(), components::kUvToolInstallArgs.end()}};
    command.args.push_back(specification);
    auto status = run_within(quiet(std::move(command)), env, clock, kUvToolInstallDeadline);
    if (!status) {
      last_error = "Failed to install Kova: " + status.error();
    } else if (!status->has_value() || !status->value().success()) {
      last_error = "Install failed for " + specification;
    } else if (kova_bin(env)) {
      return {};
    } else {
      last_error = std::string(kKovaNotFound);
    }
  }
  return Error{last_error};
}

Result<LauncherStatus> ensure_runtime(const Environment& env) {
  if (auto uv = install_uv(env); !uv) return Error{uv.error()};
  if (auto kova = install_kova(env); !kova) return Error{kova.error()};
  LauncherStatus status;
  status.online = gateway_online();
  status.kova_installed = kova_bin(env).has_value();
  status.uv_installed = uv_bin(env).has_value();
  status.managed = false;
  status.message = "Kova is installed";
  return status;
}

}  // namespace kova
