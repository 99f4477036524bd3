#pragma once

#include <string>

#include "runtime/components.h"
#include "runtime/environment.h"
#include "runtime/process.h"
#include "runtime/result.h"
#include "runtime/status.h"

namespace kova {

/// Where the uv installer script is fetched from, and the SHA-256 it must match (empty: no check).
/// The build settings unless a caller says otherwise.
struct InstallerSource {
  std::string url{components::kUvInstallerUrl};
  std::string sha256{components::kUvInstallerSha256};
};

/// The one `sh -c` run that downloads the uv installer over HTTPS into a private temporary file and
/// runs it only after the download (and the checksum, if any) succeeded. The address and checksum
/// travel as positional parameters, so neither can change the script.
Command uv_installer_command(const InstallerSource& source);

/// Makes uv available: nothing is run when uv_bin finds it; otherwise the installer runs and uv
/// must be found afterwards. Fails with the sentence for the user.
Result<void> install_uv(const Environment& env = system_environment(),
                        const InstallerSource& source = {});

/// Makes kova available through uv, trying the package index first and the git repository second;
/// fails with the error of the last attempt.
Result<void> install_kova(const Environment& env = system_environment());

/// install_uv, then install_kova, then a status record ("Kova is installed", never managed).
Result<LauncherStatus> ensure_runtime(const Environment& env = system_environment());

}  // namespace kova
