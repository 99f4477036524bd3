#pragma once

#include <string_view>

namespace kova {

/// The custom scheme the page is served over, and the page's origin and first address.
inline constexpr std::string_view kPageScheme = "kova";
inline constexpr std::string_view kPageOrigin = "kova://app";
inline constexpr std::string_view kStartPath = "/index.html";

/// The Content-Security-Policy our page is served with: scripts, styles, fonts and images from
/// its own origin only, and no connection, frame, object, worker or form target anywhere. The
/// bridge is unaffected: WebKit injects its script and carries its messages outside the policy.
inline constexpr std::string_view kPageContentPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; font-src 'self'; img-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

/// Whether an address belongs to our own page: "kova://app/..." exactly (the scheme and host
/// are case-sensitive as WebKit reports them, lower case).
bool is_page_address(std::string_view uri);

/// Whether a frame of the window may navigate to an address: our own page, or an empty frame
/// (about:blank, about:srcdoc). Everything else is refused; links out go to new windows.
bool navigation_allowed(std::string_view uri);

/// Whether an address may be handed to the system's default handler: it matches one of
/// "mailto:*", "tel:*", "http://*", "https://*" ('*' is any text, the rest is literal).
bool address_allowed(std::string_view url);

}  // namespace kova
