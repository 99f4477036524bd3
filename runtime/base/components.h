#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "build_config.h"

// Facts about the programs the launcher manages but does not contain: uv, the kova tool and
// its gateway.
namespace kova::components {

inline constexpr std::string_view kGatewayBase = "http://127.0.0.1:18792";
inline constexpr std::uint16_t kGatewayPort = 18792;
inline constexpr std::string_view kHealthUrl = "http://127.0.0.1:18792/health";
inline constexpr std::string_view kTradePath = "/trade/";
inline constexpr std::string_view kControlPath = "/control/";

/// An executable's name on PATH and the places under the home directory where its installer
/// leaves it, in the order they are tried.
struct ExecutableFacts {
  std::string_view name;
  std::array<std::string_view, 4> home_candidates;
};

inline constexpr ExecutableFacts kKova{
    "kova",
    {".local/bin/kova", ".cargo/bin/kova", "AppData/Local/uv/bin/kova.exe", ".local/bin/kova.exe"}};
inline constexpr ExecutableFacts kUv{
    "uv", {".local/bin/uv", ".cargo/bin/uv", "AppData/Local/uv/uv.exe", ".local/bin/uv.exe"}};

inline constexpr std::string_view kUvInstallerUrl = KOVA_UV_INSTALLER_URL;
/// Lower-case hex SHA-256 the downloaded installer must match; empty when the build sets none.
inline constexpr std::string_view kUvInstallerSha256 = KOVA_UV_INSTALLER_SHA256;
inline constexpr std::string_view kKovaGitUrl = KOVA_GIT_URL;

/// Package specifications in the order tried: the package index first, then the repository.
inline constexpr std::string_view kPackageFromIndex = "kova[recommended]";
inline constexpr std::string_view kPackageFromGitPrefix = "kova[recommended] @ git+";

/// uv's arguments before the package specification.
inline constexpr std::array<std::string_view, 5> kUvToolInstallArgs = {"tool", "install", "--python",
                                                                       "3.12", "--force"};

inline constexpr std::array<std::string_view, 2> kGatewayArgs = {"gateway", "run"};

}  // namespace kova::components
