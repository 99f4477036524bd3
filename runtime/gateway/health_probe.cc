#include "runtime/gateway/health_probe.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "runtime/base/components.h"

namespace kova {
namespace {

void init_curl_once() {
  static std::once_flag once;
  // curl_easy_init would do this lazily, but that lazy path is not thread-safe.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct HeaderState {
  long status = 0;
  bool final_headers_seen = false;
};

// Stops the transfer as soon as the final header block has ended, so the body is never read and
// the time limit covers only the status line and headers.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* state = static_cast<HeaderState*>(user);
  size_t length = size * count;
  std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    size_t space = line.find(' ');
    state->status = space == std::string_view::npos ? 0 : std::strtol(data + space + 1, nullptr, 10);
  } else if (line == "\r\n" || line == "\n") {
    if (state->status >= 200) {
      state->final_headers_seen = true;
      return 0;
    }
  }
  return length;
}

size_t discard_body(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

std::optional<long> health_answer(std::chrono::milliseconds limit) {
  init_curl_once();
  CURL* curl = curl_easy_init();
  if (!curl) return std::nullopt;
  HeaderState state;
  const std::string url(components::kHealthUrl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit.count()));
  // No signals: the probe runs off the main thread and must not disturb the toolkit's handlers.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  // Loopback is never reached through a proxy, whatever http_proxy says.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &state);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_body);
  CURLcode rc = curl_easy_perform(curl);
  curl_easy_cleanup(curl);
  // Only a header block that ended counts as an answer: curl itself reports success for a
  // connection closed in the middle of the headers, after a status line that looked fine.
  bool answered = state.final_headers_seen && (rc == CURLE_OK || rc == CURLE_WRITE_ERROR);
  if (!answered) return std::nullopt;
  return state.status;
}

bool gateway_online() {
  auto status = health_answer(std::chrono::milliseconds(800));
  return status && *status >= 200 && *status <= 299;
}

}  // namespace kova
