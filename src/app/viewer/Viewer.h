#pragma once
// peck-view: the game in a desktop window, paced by the wall clock, with the game on the simulated clock.

#include <cstdint>
#include <string>

namespace peck::viewer {

struct ViewerOptions {
  float fps = 72;
  std::uint64_t seed = 1;
  bool log = false;
  std::string scene;       // "" = the scene list from build index 0
  std::string prefs;
  std::string content;
  std::string headTrace;   // drive the head from a trace instead of the mouse and keyboard
  std::string record;      // write the head motion played as a trace here
  std::string inputScript; // scripted desktop input (tests, demonstrations)
  long frames = 0;         // 0 = until the window closes or the game quits; else run this many, unpaced
  std::string screenshot;  // write the last frame here as PNG
  int width = 1280, height = 720;
  bool mute = false;
  bool xr = false;         // show the game in an OpenXR headset as well; without one, in the window alone
  std::uint64_t (*allocationCount)() = nullptr;  // heap allocations so far, for the stats overlay
};

/// Runs the viewer. Returns the exit code: 0 on success, 1 on bad data or a missing display.
int RunViewer(const ViewerOptions& options);

}  // namespace peck::viewer
