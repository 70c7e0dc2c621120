// peck: runs the game headless on a simulated clock.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>

#include "app/Runner.h"

int main(int argc, char** argv) {
  peck::RunOptions options;
  options.content = PECK_CONTENT_DIR;
  CLI::App app{"Peck, headless: runs the game (or one scene file) for a number of simulated seconds.", "peck"};
  app.add_option("--fps", options.fps, "frames per simulated second; each frame is exactly 1/fps seconds")
      ->capture_default_str();
  app.add_option("--seconds", options.seconds, "simulated length of the run in seconds")->capture_default_str();
  app.add_option("--seed", options.seed, "seed of the world's random numbers")->capture_default_str();
  app.add_flag("--log", options.log, "print every message as \"<frame> <log|warning|error> <message>\"");
  app.add_option("--scene", options.scene, "run this scene file instead of the scene list from build index 0");
  app.add_option("--prefs", options.prefs, "the preference-store file (default: the user's data folder)");
  app.add_option("--content", options.content, "the content folder")->capture_default_str();

  // Input drivers of the device layer.
  app.add_option("--head-trace", options.headTrace,
                 "play head motion, thumbstick, back key and worn flag from a CSV trace, one row per frame");
  app.add_flag("--bot", options.bot, "the bot player plays through the head and the controller");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "peck: %s (see --help)\n", e.what());
    return 2;
  }
  if (!(options.fps > 0) || !std::isfinite(options.fps)) {
    std::fprintf(stderr, "peck: --fps must be a number of frames per second above 0, not %g\n", options.fps);
    return 2;
  }
  if (!(options.seconds >= 0) || !std::isfinite(options.seconds)) {
    std::fprintf(stderr, "peck: --seconds must be a number of seconds, 0 or more, not %g\n", options.seconds);
    return 2;
  }
  return peck::Run(options);
}
