#pragma once
// The headless runner: one world, a scene (or the scene list from build index 0), a simulated clock.

#include <cstdint>
#include <string>
#include <vector>

namespace peck {

/// Bounds of the run's length and frame rate: a day of simulated time at up to 1000 frames a second.
inline constexpr double kMaxSeconds = 86400;
inline constexpr float kMaxFps = 1000;

/// Everything the command line sets.
struct RunOptions {
  float fps = 72;          // frames per simulated second; each frame lasts exactly 1/fps unscaled seconds
  double seconds = 30;     // simulated length of the run
  std::uint64_t seed = 1;  // the world's random seed
  bool log = false;        // print every message: "<frame> <log|warning|error> <message>"
  std::string scene;       // a scene file to run instead of the scene list
  std::string prefs;       // the preference-store file ("" = the user's default)
  std::string content;     // the content folder

  std::string headTrace;    // a head-motion trace to drive the devices with ("" = the head holds still)
  bool bot = false;         // the bot player drives the devices
  std::vector<int> botLevels;  // levels the bot plays in turn from the level selection (empty: the furthest open)
  bool xr = false;          // a headset drives the devices through OpenXR (falls back to a still head without one)
  std::string summary;           // write the per-level summary as JSON here ("" = none)
  std::string telemetry;         // write positions of chosen objects here as CSV ("" = none)
  std::string telemetryObjects;  // names or tags (globs, comma-separated); "" = the player and pooled objects in use
  bool check = false;       // load every scene and template once, report every problem, run nothing
};

/// Runs the game as the options say. Returns the process exit code: 0 on success, 1 on bad data (the reason
/// written to standard error as one line).
int Run(const RunOptions& options);

}  // namespace peck
