#pragma once
// Scripted desktop input: what a person at the mouse and keyboard did, frame by frame, for tests and
// demonstrations that must run the real desktop driver without a person.
//
// One event per line, "<frame> <event> [values]", frames counted from 0; '#' starts a comment:
//   12 mouse 40 -5      the mouse moves 40 pixels right and 5 up before frame 12
//   20 press peck       the peck button goes down (also: left, right, back)
//   26 release peck     and up again
//   30 press debug      F1, the debug display (also: reload, F5)

#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/DesktopDriver.h"

namespace peck::viewer {

class InputScript {
 public:
  /// Parses script text; on bad input returns false with "<name> line <n>: <what>".
  bool Parse(std::string_view text, std::string_view name, std::string& error);
  bool Load(const std::string& path, std::string& error);
  /// Applies the events of `frame` to the held state of `input`.
  void Apply(long frame, DesktopInput& input) const;
  /// The last frame with an event.
  long LastFrame() const { return events_.empty() ? -1 : events_.back().frame; }

 private:
  enum class Control { Mouse, Peck, Left, Right, Back, Debug, Reload };
  struct Event {
    long frame;
    Control control;
    bool down;
    float dx, dy;
  };
  std::vector<Event> events_;  // in frame order
};

}  // namespace peck::viewer
