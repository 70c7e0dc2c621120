#pragma once
// Runs `peck-view` and `peck` as a person would, on a display: the one in DISPLAY, else a virtual X
// server started for the run (xvfb-run, with Mesa's software renderer).

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/PeckProcess.h"

namespace peck::testing {

using ProcessResult = RunResult;

/// The prefix that gives a command a display, or "" with `why` set when no display server can start.
inline std::string DisplayPrefix(std::string& why) {
  // The window system's libraries (D-Bus, Mesa) keep a few allocations to the end of the process; in a
  // sanitizer build leak reports about them would fail every run on a display.
  const std::string quiet = " env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
  const char* display = std::getenv("DISPLAY");
  if (display && *display) return quiet;
  if (RunCommand("command -v xvfb-run >/dev/null 2>&1").exitCode != 0) {
    // No X server to start: the viewer's scripted runs can still draw offscreen through EGL.
    if (RunCommand(quiet + PECK_VIEW_BINARY " --frames 1 --size 16x16 >/dev/null 2>&1").exitCode == 0) return quiet;
    why = "no display server can start: DISPLAY is not set, xvfb-run is not installed and offscreen drawing fails";
    return "";
  }
  // Parallel test runs each start their own server; a per-process first number keeps them apart.
  const std::string prefix = "xvfb-run -a -n " + std::to_string(100 + getpid() % 800) + " -s '-screen 0 1280x1024x24'";
  if (RunCommand(prefix + " true 2>&1").exitCode != 0) {
    why = "no display server can start: xvfb-run could not start Xvfb";
    return "";
  }
  return prefix + quiet;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

/// A fresh folder under the system's temporary folder, removed at the end of the test.
struct TempFolder {
  std::filesystem::path path;
  explicit TempFolder(const std::string& name) {
    path = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace peck::testing
