#include "app/bridge.h"

#include <sys/random.h>

#include <cerrno>
#include <nlohmann/json.hpp>

#include "runtime/process/os_error.h"

namespace kova {
namespace {

// Compares without stopping at the first difference, so timing tells nothing about the secret.
bool same_secret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

// The page's scripts may replace JSON.stringify, Promise.prototype.then or Object.prototype.toJSON
// after this runs; the script keeps its own references and never hands the secret to page code:
// the message text is concatenated here, not built from an object the page could intercept.
constexpr std::string_view kScriptTemplate = R"JS((() => {
  'use strict';
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.@NAME@;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const secret = '@SECRET@';
  const settle = (reply) => {
    const answer = parse(reply);
    if (answer.ok) return answer.value;
    throw answer.value;
  };
  const invoke = (command, args = {}, options) => {
    void options;
    let message;
    try {
      message = '{"secret":"' + secret + '","command":' + stringify(command) +
                ',"args":' + stringify(args) + '}';
    } catch (error) {
      return Promise.reject(String(error));
    }
    return post(message).then(settle);
  };
  Object.defineProperty(window, 'kova', {
    value: Object.freeze({ invoke }),
    enumerable: false, configurable: false, writable: false,
  });
})();
)JS";

// Counts brackets outside strings without parsing, so it never recurses; an unbalanced or
// otherwise broken text is left for the parser to refuse.
bool nested_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

void replace(std::string& text, std::string_view placeholder, std::string_view value) {
  auto at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

Bridge::Bridge(std::string secret, Handler handler)
    : secret_(std::move(secret)), handler_(std::move(handler)) {}

std::string Bridge::injected_script() const {
  std::string script(kScriptTemplate);
  replace(script, "@NAME@", kMessageHandlerName);
  replace(script, "@SECRET@", secret_);
  return script;
}

// The request in `message` once it has passed every check; otherwise the refusal, and the
// request is left discarded.
std::optional<Answer> Bridge::refusal(std::string_view message, nlohmann::json& request) const {
  if (message.size() > kMaxMessageBytes) return Answer::failure("command request too large");
  if (nested_deeper_than(message, kMaxNestingDepth)) {
    return Answer::failure("command request too deeply nested");
  }
  request = nlohmann::json::parse(message, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded() || !request.is_object()) {
    return Answer::failure("malformed command request");
  }
  auto secret = request.find("secret");
  if (secret == request.end() || !secret->is_string() ||
      !same_secret(secret->get_ref<const std::string&>(), secret_)) {
    return refused_sender();
  }
  return std::nullopt;
}

Answer Bridge::answer(std::string_view message) const { return answer(message, handler_); }

Answer Bridge::answer(std::string_view message, const Handler& handler) const {
  nlohmann::json request;
  if (auto refused = refusal(message, request)) return *refused;
  return handler(message);
}

std::string Bridge::command_of(std::string_view message) const {
  nlohmann::json request;
  if (refusal(message, request)) return {};
  auto command = request.find("command");
  return command != request.end() && command->is_string() ? command->get<std::string>() : "";
}

std::string notice_script(std::string_view text) {
  // Invalid UTF-8 (an operating system's text in some locale) is replaced, never thrown.
  std::string literal = nlohmann::json(std::string(text))
                            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return "window.dispatchEvent(new CustomEvent(\"" + std::string(kNoticeEvent) +
         "\", {detail: " + literal + "}));";
}

std::string reply_text(const Answer& answer) {
  return std::string(answer.ok ? R"({"ok":true,"value":)" : R"({"ok":false,"value":)") +
         answer.json + "}";
}

Answer refused_sender() {
  return Answer::failure("command refused: only the launcher page may call commands");
}

Result<std::string> random_secret() {
  unsigned char bytes[32];
  // getentropy, unlike getrandom, exists on macOS too; up to 256 bytes it never returns short.
  if (getentropy(bytes, sizeof bytes) != 0) return Error{os_error_text(errno)};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xf];
  }
  return hex;
}

}  // namespace kova
