/*
 * Turns script text into a list of input events in frame order and replays them into a desktop
 * input state, one frame at a time. Parsing stops at the first bad line and reports it by name and
 * line number. Replay finds a frame's events by binary search, so it relies on the order that
 * parsing enforces. It changes no parser state, so frames can be asked for in any order and more
 * than once.
 */
#include "app/viewer/InputScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace peck::viewer {

bool InputScript::Parse(std::string_view text, std::string_view name, std::string& error) {
  std::vector<Event> events;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  // Starting below zero lets the first event sit on frame 0.
  long last = -1;
  auto fail = [&](const std::string& what) {
    error = std::string(name) + " line " + std::to_string(number) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string frameText, what;
    // A blank line, or one that held only a comment, has no first word and is skipped, yet it
    // still counts towards the line number in errors.
    if (!(words >> frameText)) continue;
    long frame = -1;
    const auto [end, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
    // The whole word must be digits: for "12x" parsing stops at the x, before the end of the word,
    // so the line is rejected.
    if (ec != std::errc{} || end != frameText.data() + frameText.size() || frame < 0)
      return fail("\"" + frameText + "\" is not a frame number");
    // Equal frames pass, so several events can share a frame and keep their script order. Going
    // backwards would break the binary search in Apply.
    if (frame < last) return fail("frame " + frameText + " comes before frame " + std::to_string(last));
    last = frame;
    if (!(words >> what)) return fail("an event is missing after the frame number");
    Event e{frame, Control::Mouse, false, 0, 0};
    if (what == "mouse") {
      if (!(words >> e.dx >> e.dy)) return fail("mouse needs two numbers: pixels right and up");
      e.dy = -e.dy;  // the script counts up, windows count down
    } else if (what == "press" || what == "release") {
      std::string control;
      if (!(words >> control)) return fail(what + " needs a control: peck, left, right, back, debug or reload");
      e.down = what == "press";
      if (control == "peck") e.control = Control::Peck;
      else if (control == "left") e.control = Control::Left;
      else if (control == "right") e.control = Control::Right;
      else if (control == "back") e.control = Control::Back;
      else if (control == "debug") e.control = Control::Debug;
      else if (control == "reload") e.control = Control::Reload;
      else return fail("unknown control \"" + control + "\" (peck, left, right, back, debug or reload)");
    } else {
      return fail("unknown event \"" + what + "\" (mouse, press or release)");
    }
    std::string extra;
    if (words >> extra) return fail("unexpected \"" + extra + "\" at the end of the line");
    events.push_back(e);
  }
  // The old events are replaced only once every line has passed, so a failed parse leaves the
  // earlier script in place.
  events_ = std::move(events);
  return true;
}

bool InputScript::Load(const std::string& path, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = path + ": cannot read the input script";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  return Parse(text.str(), path, error);
}

void InputScript::Apply(long frame, DesktopInput& input) const {
  // Finds the first event at or after the frame. With events on frames 12, 20, 20 and 26, frame 20
  // starts at the second and applies two; frame 21 lands on 26 and applies none.
  auto it = std::lower_bound(events_.begin(), events_.end(), frame, [](const Event& e, long f) { return e.frame < f; });
  for (; it != events_.end() && it->frame == frame; ++it) {
    switch (it->control) {
      // Mouse moves add up within a frame, while for a held button the last event wins.
      case Control::Mouse: input.mouse = input.mouse + Vector2{it->dx, it->dy}; break;
      case Control::Peck: input.peck = it->down; break;
      case Control::Left: input.stickLeft = it->down; break;
      case Control::Right: input.stickRight = it->down; break;
      case Control::Back: input.back = it->down; break;
      // A press is only ever switched on here; a release event leaves the flag as it was.
      case Control::Debug: input.debugPressed = input.debugPressed || it->down; break;
      case Control::Reload: input.reloadPressed = input.reloadPressed || it->down; break;
    }
  }
}

}  // namespace peck::viewer
