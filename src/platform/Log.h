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

  /// A problem the user must see (preferences damaged or not saved, a scene that failed to load): written
  /// like any message, and handed to the problem sink as well while the console switch is off, so that it
  /// is not lost when the game has silenced its own messages.
  static void Problem(LogLevel level, std::string_view message);
  using ProblemSink = std::function<void(LogLevel level, std::string_view message)>;
  /// Installs (or, with an empty function, removes) where problems go while the console is off.
  static void SetProblemSink(ProblemSink sink);
};

}  // namespace peck
