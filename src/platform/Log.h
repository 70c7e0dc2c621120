#pragma once
// The engine's logger: three levels, a global switch, and a capture that sees every message.

#include <functional>
#include <string_view>

namespace peck {

enum class LogLevel { Log, Warning, Error };

/// Word used for a level in captured output: "log", "warning" or "error".
std::string_view LogLevelName(LogLevel level);

/// The platform logger. Messages pass to the console only while `enabled` is set; a capture,
/// when installed, receives every message with the current frame number whatever the switch says.
class Debug {
 public:
  using Capture = std::function<void(long frame, LogLevel level, std::string_view message)>;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  /// Global switch for console output; the game switches it off at start-up.
  static void SetEnabled(bool on);
  static bool Enabled();

  /// Installs (or, with an empty function, removes) the capture.
  static void SetCapture(Capture capture);
};

}  // namespace peck
