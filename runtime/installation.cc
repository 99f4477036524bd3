#include "runtime/installation.h"

#include "runtime/probes.h"
#include "runtime/process.h"

namespace kova {
namespace {

// $1 is the installer's address, $2 its expected SHA-256 or empty. The EXIT trap keeps $? of the
// last command, so the line ends with the installer's own status; the signal trap turns an
// interrupted run into a failure after the same clean-up. The checksum falls back to shasum where
// sha256sum does not exist (macOS).
constexpr std::string_view kInstallerScript =
    "f=$(mktemp) || exit 1; "
    "trap 'rm -f \"$f\"' EXIT; trap 'exit 1' HUP INT TERM; "
    "curl --proto '=https' --proto-redir '=https' --tlsv1.2 --fail --silent --show-error --location "
    "--output \"$f\" --url \"$1\" || exit 1; "
    "if [ -n \"$2\" ]; then "
    "sum=$(sha256sum < \"$f\" 2>/dev/null || shasum -a 256 < \"$f\") || exit 1; "
    "[ \"${sum%% *}\" = \"$2\" ] || exit 1; "
    "fi; "
    "sh \"$f\"";

constexpr std::string_view kKovaNotFound =
    "Kova installed but not found on PATH. Restart Kova and try again.";

// Installers and uv share the launcher's standard input; their output is dropped at the null
// device, so it can neither fill a pipe the launcher would have to drain nor reach the user.
Command quiet(Command command) {
  command.in = Stream::kInherit;
  command.out = command.err = Stream::kNull;
  return command;
}

}  // namespace

Command uv_installer_command(const InstallerSource& source) {
  return quiet({"sh", {"-c", std::string(kInstallerScript), "sh", source.url, source.sha256}});
}

Result<void> install_uv(const Environment& env, const InstallerSource& source) {
  if (uv_bin(env)) return {};
  auto status = run(uv_installer_command(source), env);
  if (!status) return Error{"Failed to launch uv installer: " + status.error()};
  if (!status->success()) return Error{"uv installer exited with an error"};
  if (!uv_bin(env)) return Error{"uv installed but not found on PATH. Restart Kova and try again."};
  return {};
}

Result<void> install_kova(const Environment& env) {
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
    auto status = run(quiet(std::move(command)), env);
    if (!status) {
      last_error = "Failed to install Kova: " + status.error();
    } else if (!status->success()) {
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
