#include "runtime/probes.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "runtime/process.h"

namespace kova {
namespace {

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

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

std::optional<std::string> home_dir(const Environment& env) {
  if (auto home = env.get("HOME"); home && !home->empty()) return home;
  return env.account_home();
}

std::optional<std::string> find_executable(const components::ExecutableFacts& facts,
                                           const Environment& env) {
  if (auto found = find_on_path(std::string(facts.name), env)) return found;
  auto home = home_dir(env);
  if (!home) return std::nullopt;
  for (auto candidate : facts.home_candidates) {
    std::string path = *home + "/" + std::string(candidate);
    if (is_regular_file(path)) return path;
  }
  return std::nullopt;
}

std::optional<std::string> kova_bin(const Environment& env) {
  return find_executable(components::kKova, env);
}

std::optional<std::string> uv_bin(const Environment& env) {
  return find_executable(components::kUv, env);
}

bool gateway_online() {
  init_curl_once();
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  HeaderState state;
  const std::string url(components::kHealthUrl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 800L);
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
  return answered && state.status >= 200 && state.status <= 299;
}

}  // namespace kova
