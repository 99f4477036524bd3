#include "app/gtk/window/page_scheme.h"

#include <optional>
#include <string>

#include "app/access_policy.h"
#include "app/assets.h"

namespace kova::gtk {
namespace {

void serve_page_file(WebKitURISchemeRequest* request, gpointer data) {
  const auto* shell = static_cast<const ShellState*>(data);
  std::optional<Asset> asset;
  if (is_page_address(webkit_uri_scheme_request_get_uri(request))) {
    asset = find_asset(shell->options->assets, webkit_uri_scheme_request_get_path(request));
  }
  // The bytes live in the executable for the whole run, so the stream borrows them.
  GInputStream* stream =
      asset ? g_memory_input_stream_new_from_data(asset->bytes.data(),
                                                  static_cast<gssize>(asset->bytes.size()), nullptr)
            : g_memory_input_stream_new();
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, asset ? static_cast<gint64>(asset->bytes.size()) : 0);
  // A header rather than a meta tag: it binds from the first byte, and a policy delivered this
  // way may also forbid framing. The response takes the headers.
  if (!shell->options->content_policy.empty()) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                shell->options->content_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
  }
  if (asset) {
    std::string type(asset->content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
  } else {
    webkit_uri_scheme_response_set_content_type(response, "text/plain");
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

}  // namespace

void register_page_scheme(WebKitWebContext* context, ShellState& shell) {
  std::string scheme(kPageScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_page_file, &shell, nullptr);
  // Secure and CORS-enabled, so the page's module script and stylesheet (crossorigin) load.
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace kova::gtk
