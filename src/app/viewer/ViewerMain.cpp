// peck-view: plays the game in a desktop window; the mouse is the head.
#include <CLI/CLI.hpp>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "app/viewer/Viewer.h"

// Handed to the viewer as a plain function pointer; the viewer takes the difference of two calls
// to get the allocations of one frame.
std::uint64_t ViewerAllocationCount();  // ViewerAllocations.cpp

namespace {


// Reads "WxH" and accepts it only if both numbers use up their whole part. For "1280x720" the
// first must stop at the x, index 4, and the second at the end; "800x600px" fails as the second
// stops early, and "800x" fails for want of digits. Each side must lie within 16 to 8192. The
// outputs may already be changed when the result is false, so a caller must not use them then.
bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  const char* begin = text.data();
  const auto [w, e1] = std::from_chars(begin, begin + x, width);
  const auto [h, e2] = std::from_chars(begin + x + 1, begin + text.size(), height);
  return e1 == std::errc{} && e2 == std::errc{} && w == begin + x && h == begin + text.size() && width >= 16 &&
         height >= 16 && width <= 8192 && height <= 8192;
}

// Appended to the --help text as the footer.
constexpr const char* kKeys = R"(
Keys:
  mouse            turn the head (yaw and pitch)
  left click, space  peck (a forward head thrust); hold for a quarter second: hard peck
  left, right, Q, E  push the thumbstick (snap turns)
  Escape           the back key (twice within a second quits the game)
  F1               the debug display: stats, value graphs and the developer tools' display
  F5               reload the current scene file from disk
  F2               let go of the mouse (or take it again)
  Ctrl+Q, closing the window  end the run
)";

}  // namespace

// Collects the options, rejects bad values and combinations with exit code 2, and then runs the
// viewer, whose own failures give 1. The checks come before RunViewer, so a wrong command line
// opens no window.
int main(int argc, char** argv) {
  peck::viewer::ViewerOptions options;
  options.content = PECK_CONTENT_DIR;
  options.allocationCount = ViewerAllocationCount;
  CLI::App app{"Peck in a window: plays the game (or one scene file) with the mouse as the head.", "peck-view"};
  app.footer(kKeys);
  app.add_option("--fps", options.fps, "frames per second, 1 to 1000; each frame is exactly 1/fps game seconds")
      ->capture_default_str();
  // Kept as text at first, so CheckSeed can judge what was typed before it becomes a number.
  std::string seed = "1";
  app.add_option("--seed", seed, "seed of the world's random numbers, a whole number from 0 to 2^64-1")
      ->capture_default_str();
  app.add_flag("--log", options.log, "print every message as \"<frame> <log|warning|error> <message>\"");
  app.add_option("--scene", options.scene, "play this scene file instead of the scene list from build index 0");
  app.add_option("--prefs", options.prefs, "the preference-store file (default: the user's data folder)");
  app.add_option("--content", options.content, "the content folder")->capture_default_str();
  app.add_option("--head-trace", options.headTrace, "drive the head from a CSV head-motion trace instead of the mouse");
  app.add_option("--record", options.record,
                 "write the head motion, thumbstick, back key and worn flag played as a head-motion trace, for "
                 "`peck --head-trace`");
  app.add_option("--input-script", options.inputScript,
                 "play scripted mouse and key events (\"<frame> mouse DX DY\", \"<frame> press|release "
                 "peck|left|right|back|debug|reload\") instead of the desktop's");
  app.add_option("--frames", options.frames, "run this many frames as fast as they draw, then exit (0: until closed)")
      ->capture_default_str();
  app.add_option("--screenshot", options.screenshot, "write the last frame to this PNG file (with --frames)");
  // Matches the default width and height in ViewerOptions; the text is parsed even when the option
  // is not given.
  std::string size = "1280x720";
  app.add_option("--size", size, "window size in pixels, WxH")->capture_default_str();
  app.add_flag("--mute", options.mute, "no sound");
  app.add_flag("--xr", options.xr,
               "show the game in a headset through OpenXR, drawn in stereo, the head and controllers driving it "
               "(without a runtime: one line, and the window alone)");
  // A negative result means carry on; zero or more is an exit code to return at once.
  if (const int exit = peck::ParseCommandLine(app, argc, argv, "peck-view"); exit >= 0) return exit;
  if (!peck::CheckFps(options.fps, peck::kMaxFps, "peck-view")) return 2;
  if (!peck::CheckSeed(seed, options.seed, "peck-view")) return 2;
  if (!ParseSize(size, options.width, options.height)) {
    std::fprintf(stderr, "peck-view: --size must be WIDTHxHEIGHT in pixels, 16 to 8192 each, not %s\n", size.c_str());
    return 2;
  }
  if (options.frames < 0) {
    std::fprintf(stderr, "peck-view: --frames must not be negative\n");
    return 2;
  }
  // With a frame count of 0 the viewer has no frame it can know to be the last, so the picture
  // would not be taken.
  if (!options.screenshot.empty() && options.frames == 0) {
    std::fputs("peck-view: --screenshot needs --frames N (the last of N frames is written)\n", stderr);
    return 2;
  }
  // With a trace the viewer installs no desktop driver, and that driver is what records the head
  // motion and receives the scripted input.
  if (!options.headTrace.empty() && (!options.record.empty() || !options.inputScript.empty())) {
    std::fputs("peck-view: --head-trace drives the head itself; --record and --input-script need the desktop head\n",
               stderr);
    return 2;
  }
  if (options.xr && !options.headTrace.empty()) {
    std::fputs("peck-view: --xr and --head-trace both drive the head; give one of them\n", stderr);
    return 2;
  }
  // An opened headset takes the desktop driver out of the loop, so a script would have nothing to
  // feed.
  if (options.xr && (!options.record.empty() || !options.inputScript.empty())) {
    std::fputs("peck-view: --record and --input-script work on the mouse and keyboard, not on --xr\n", stderr);
    return 2;
  }
  return peck::viewer::RunViewer(options);
}
