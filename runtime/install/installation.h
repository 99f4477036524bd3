#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/base/clock.h"
#include "runtime/base/components.h"
#include "runtime/base/environment.h"
#include "runtime/base/result.h"
#include "runtime/gateway/status.h"
#include "runtime/process/process.h"

namespace kova {

/// Where the uv installer script is fetched from, the SHA-256 it must match (empty: no check), and
/// when curl gives the download up: no connection within `connect_timeout`, or fewer than
/// `low_speed_bytes` a second for `low_speed_time` (a stalled server, a captive portal). A slow
/// line that keeps moving stays above that. The build settings unless a caller says otherwise.
struct InstallerSource {
  std::string url{components::kUvInstallerUrl};
  std::string sha256{components::kUvInstallerSha256};
  std::chrono::seconds connect_timeout{30};
  int low_speed_bytes = 1024;
  std::chrono::seconds low_speed_time{60};
};

/// The longest the uv installer run (download and installer) may take before its process group is
/// ended: the installer fetches uv itself, about 20 MB, which takes 15 minutes at 25 KB/s.
inline constexpr std::chrono::minutes kUvInstallerDeadline{15};
/// The same for each `uv tool install` run, which may fetch a Python and the gateway's packages;
/// uv's own read timeouts are the first guard, this is the backstop.
inline constexpr std::chrono::minutes kUvToolInstallDeadline{20};

/// The one `sh -c` run that downloads the uv installer over HTTPS into `download_file` (private,
/// made and removed by the caller) and runs it only after the download (and the checksum, if any)
/// succeeded. The address, checksum, download limits and file travel as positional parameters, so
/// none can change the script.
Command uv_installer_command(const InstallerSource& source, const std::string& download_file);

/// Makes uv available: nothing is run when uv_bin finds it; otherwise the installer runs, in a
/// process group of its own that is ended once kUvInstallerDeadline has passed on `clock`
/// (run_with_deadline), and uv must be found afterwards. Its download goes to a file made in TMPDIR (else /tmp)
/// and removed whatever happens (this user's older ones there that outlived their launcher go
/// first); the run is an install in flight (InstallInFlight) while it lasts. Fails with the
/// sentence for the user.
Result<void> install_uv(const Environment& env = system_environment(),
                        const InstallerSource& source = {}, Clock& clock = system_clock());

/// Makes kova available through uv, trying the package index first and the git repository second,
/// each run bounded by kUvToolInstallDeadline and in flight as above; fails with the error of the
/// last attempt.
Result<void> install_kova(const Environment& env = system_environment(),
                          Clock& clock = system_clock());

/// An empty file private to the user (mode 0600, as mktemp makes it) in TMPDIR, else /tmp, its
/// name `prefix` and six random characters; the caller removes it. Fails with the system's text.
Result<std::string> make_private_temp_file(const Environment& env, std::string_view prefix);

/// install_uv, then install_kova, then a status record ("Kova is installed", never managed).
Result<LauncherStatus> ensure_runtime(const Environment& env = system_environment());

}  // namespace kova
