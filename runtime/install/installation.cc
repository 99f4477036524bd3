#include "runtime/install/installation.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <optional>
#include <string_view>

#include "runtime/base/lookup.h"
#include "runtime/install/deadline_run.h"
#include "runtime/process/os_error.h"
#include "runtime/process/process.h"

namespace kova {
namespace {

// $1 is the installer's address, $2 its expected SHA-256 or empty, $3 to $5 curl's connect
// timeout and low-speed limit (bytes a second, seconds), $6 the file to download it to, which the
// launcher made and removes. The line ends with the installer's own status. The checksum falls
// back to shasum where sha256sum does not exist (macOS).
constexpr std::string_view kInstallerScript =
    "curl --proto '=https' --proto-redir '=https' --tlsv1.2 --fail --silent --show-error --location "
    "--connect-timeout \"$3\" --speed-limit \"$4\" --speed-time \"$5\" "
    "--output \"$6\" --url \"$1\" || exit 1; "
    "if [ -n \"$2\" ]; then "
    "sum=$(sha256sum < \"$6\" 2>/dev/null || shasum -a 256 < \"$6\") || exit 1; "
    "[ \"${sum%% *}\" = \"$2\" ] || exit 1; "
    "fi; "
    "sh \"$6\"";

constexpr std::string_view kKovaNotFound =
    "Kova installed but not found on PATH. Restart Kova and try again.";

constexpr std::string_view kDownloadFilePrefix = "kova-uv-installer.";
// Past this age a download file belongs to no run that may still be going: its run was ended at
// the deadline, and the file written to last before that.
constexpr auto kStaleDownloadAge = kUvInstallerDeadline + std::chrono::minutes(5);

// Removes this user's download files in `folder` that outlived their launcher and its watcher
// both (a session ended all at once, say). A younger one may be another launcher's, in flight.
void sweep_stale_download_files(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t stale_before =
      time(nullptr) - std::chrono::duration_cast<std::chrono::seconds>(kStaleDownloadAge).count();
  while (dirent* entry = readdir(dir)) {
    if (!std::string_view(entry->d_name).starts_with(kDownloadFilePrefix)) continue;
    struct stat info {};
    if (fstatat(dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_mtime < stale_before) {
      (void)unlinkat(dirfd(dir), entry->d_name, 0);
    }
  }
  closedir(dir);
}

std::string temp_folder(const Environment& env) {
  std::string folder = env.get("TMPDIR").value_or("");
  return folder.empty() ? "/tmp" : folder;
}

// The file the installer is downloaded to, made here rather than by the script so that it goes
// however the run ends, SIGKILL included.
Result<std::string> make_download_file(const Environment& env) {
  sweep_stale_download_files(temp_folder(env));
  return make_private_temp_file(env, kDownloadFilePrefix);
}

}  // namespace

Result<std::string> make_private_temp_file(const Environment& env, std::string_view prefix) {
  std::string path = temp_folder(env) + "/" + std::string(prefix) + "XXXXXX";
  int fd = mkstemp(path.data());
  if (fd < 0) return Error{os_error_text(errno)};
  close(fd);
  return path;
}

Command uv_installer_command(const InstallerSource& source, const std::string& download_file) {
  return quiet_in_own_group({"sh",
                             {"-c", std::string(kInstallerScript), "sh", source.url, source.sha256,
                              std::to_string(source.connect_timeout.count()),
                              std::to_string(source.low_speed_bytes),
                              std::to_string(source.low_speed_time.count()), download_file}});
}

Result<void> install_uv(const Environment& env, const InstallerSource& source, Clock& clock) {
  if (uv_bin(env)) return {};
  auto download_file = make_download_file(env);
  if (!download_file) return Error{"Failed to launch uv installer: " + download_file.error()};
  auto status = run_with_deadline(uv_installer_command(source, *download_file), env, clock,
                                  kUvInstallerDeadline, *download_file);
  unlink(download_file->c_str());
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
    auto status = run_with_deadline(std::move(command), env, clock, kUvToolInstallDeadline);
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
  LauncherStatus status = status_found_now(env);
  status.message = "Kova is installed";
  return status;
}

}  // namespace kova
