#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/answer.h"
#include "runtime/base/result.h"

namespace kova {

/// The name under which the page posts its messages (window.webkit.messageHandlers.kova).
inline constexpr std::string_view kMessageHandlerName = "kova";

/// The host's half of the script bridge: the script it injects into the page, and the check and
/// decoding of every message that script posts. Free of any GUI toolkit; safe to use from the
/// worker thread.
class Bridge {
 public:
  /// Answers one well-formed request, {"command": "...", "args": {...}} (extra keys ignored).
  using Handler = std::function<Answer(std::string_view request_json)>;

  /// Larger messages are refused unread; the page's largest is a few dozen bytes.
  static constexpr std::size_t kMaxMessageBytes = 64 * 1024;
  /// Messages whose arrays and objects nest deeper (the message's own object counts as 1) are
  /// refused unparsed: parsing, copying and freeing JSON all recurse, and no thread's stack
  /// should decide what the launcher survives. The page's deepest message nests 2 levels.
  static constexpr std::size_t kMaxNestingDepth = 100;

  /// `secret` is this launch's token; only the injected script knows it.
  Bridge(std::string secret, Handler handler);

  /// The script to inject into the top frame before any of the page's scripts: it defines
  /// window.kova.invoke(command, args = {}, options), which posts
  /// {"secret", "command", "args"} and settles with the decoded reply_text().
  std::string injected_script() const;

  /// Checks one posted message and answers it: refuses oversized, too deeply nested or malformed
  /// messages and those without this launch's secret, without running anything; otherwise the
  /// handler's answer.
  Answer answer(std::string_view message) const;
  /// The same checks, then `handler`'s answer in place of the bridge's own: for a command that
  /// brings something of its own to run with (its environment).
  Answer answer(std::string_view message, const Handler& handler) const;

  /// The command a message names, if it passes the checks answer() makes; empty otherwise. Cheap
  /// enough for the window's thread, which needs to know before the worker runs it.
  std::string command_of(std::string_view message) const;

 private:
  std::optional<Answer> refusal(std::string_view message, nlohmann::json& request) const;

  std::string secret_;
  Handler handler_;
};

/// The event the page listens for on its window; its detail is a string to show in the status
/// line, as it shows a refused command's sentence.
inline constexpr std::string_view kNoticeEvent = "kova-notice";

/// The script that dispatches kNoticeEvent with `text` as its detail, the text written as a
/// JSON string so that nothing in it can end the literal.
std::string notice_script(std::string_view text);

/// The text the injected script receives for an answer: {"ok":true|false,"value":<answer>}.
/// The script resolves with value on ok and rejects with exactly value otherwise.
std::string reply_text(const Answer& answer);

/// The refusal for a message that did not come from our own top-level page.
Answer refused_sender();

/// A fresh secret for one launch: 32 bytes from the system's random source, as hex; fails with
/// the system's text when there is no random source.
Result<std::string> random_secret();

}  // namespace kova
