/*
 * Sends each message to the capture, if one is installed, and to stderr while the console switch
 * is on. Problems take the same path and also reach the sink when the switch is off. The switch,
 * capture and sink are shared by the whole program.
 */
#include "platform/Log.h"

#include <cstdio>
#include <utility>

#include "platform/World.h"

namespace peck {

namespace {
bool enabled = true;
Debug::Capture capture;
Debug::ProblemSink problemSink;
}  // namespace

std::string_view LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Log: return "log";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  // Reached only by a value outside the enum.
  return "log";
}

void Debug::Log(std::string_view message) { Write(LogLevel::Log, message); }
void Debug::LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogLevel::Error, message); }

void Debug::Write(LogLevel level, std::string_view message) {
  if (capture) {
    // Messages logged while there is no world carry frame 0.
    World* world = World::CurrentOrNull();
    capture(world ? world->time().frameCount : 0, level, message);
  }
  if (enabled) {
    // A string_view need not end in a null character, so the length goes along as an int
    // precision.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(LogLevelName(level).size()), LogLevelName(level).data(),
                 static_cast<int>(message.size()), message.data());
  }
}

void Debug::SetEnabled(bool on) { enabled = on; }
bool Debug::Enabled() { return enabled; }
void Debug::SetCapture(Capture newCapture) { capture = std::move(newCapture); }

void Debug::Problem(LogLevel level, std::string_view message) {
  Write(level, message);
  if (!enabled && problemSink) problemSink(level, message);
}

void Debug::SetProblemSink(ProblemSink sink) { problemSink = std::move(sink); }

}  // namespace peck
