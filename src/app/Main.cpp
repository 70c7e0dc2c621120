// peck: runs the game headless on a simulated clock.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <cstdio>

#include "app/CommandLine.h"
#include "app/Runner.h"

namespace {

// The %g format drops trailing zeros, so 86400 reads "86400" in the help text rather than
// "86400.000000".
std::string Bound(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  peck::RunOptions options;
  // Set before the options are registered, because capture_default_str takes the value held at
  // that moment as the default shown in the help.
  options.content = PECK_CONTENT_DIR;
  CLI::App app{"Peck, headless: runs the game (or one scene file) for a number of simulated seconds.", "peck"};
  app.add_option("--fps", options.fps,
                 "frames per simulated second, 1 to " + Bound(peck::kMaxFps) + "; each frame is exactly 1/fps seconds")
      ->capture_default_str();
  app.add_option("--seconds", options.seconds,
                 "simulated length of the run in seconds, 0 to " + Bound(peck::kMaxSeconds) + " (one simulated day)")
      ->capture_default_str();
  // Kept as text so that CheckSeed can refuse "-1" or "1.5" with its own message instead of a
  // converted number; the default "1" goes through the same check.
  std::string seed = "1";
  app.add_option("--seed", seed, "seed of the world's random numbers, a whole number from 0 to 2^64-1")
      ->capture_default_str();
  app.add_flag("--log", options.log, "print every message as \"<frame> <log|warning|error> <message>\"");
  app.add_option("--scene", options.scene, "run this scene file instead of the scene list from build index 0");
  app.add_option("--prefs", options.prefs, "the preference-store file (default: the user's data folder)");
  app.add_option("--content", options.content, "the content folder")->capture_default_str();

  // Input drivers of the device layer.
  app.add_option("--head-trace", options.headTrace,
                 "play head motion, thumbstick, back key and worn flag from a CSV trace, one row per frame");
  app.add_flag("--check", options.check,
               "load every scene of the scene list and every template once, report every problem (exit 1 on any)");
  app.add_flag("--bot", options.bot,
               "the bot player plays through the head and the controller; prints a summary table at the end");
  std::string botLevels;
  app.add_option("--bot-levels", botLevels,
                 "with --bot: level numbers the bot plays in turn from the level selection, comma-separated "
                 "(1,2,3,4,5); levels not open yet are passed over");
  app.add_flag("--xr", options.xr,
               "a headset drives the head and the controller through OpenXR (a runtime with headless sessions); "
               "without a runtime the head holds still");
  app.add_option("--summary", options.summary, "write the per-level summary as JSON to this file");
  app.add_option("--telemetry", options.telemetry,
                 "write a CSV row per frame and chosen object: frame, time, id, name, tag, active, position, rotation");
  app.add_option("--telemetry-objects", options.telemetryObjects,
                 "objects for --telemetry: names or tags, comma-separated, with * and ? (default: the player and "
                 "every pooled object in use)");

  // Zero is an exit code too, returned once the help is printed, so the test is for anything not
  // negative; only -1 goes on.
  if (const int exit = peck::ParseCommandLine(app, argc, argv, "peck"); exit >= 0) return exit;
  if (!peck::CheckFps(options.fps, peck::kMaxFps, "peck")) return 2;
  // Written as a negated range test so that NaN, which fails every comparison, is refused as well;
  // a length of 0 is accepted.
  if (!(options.seconds >= 0 && options.seconds <= peck::kMaxSeconds)) {
    std::fprintf(stderr, "peck: --seconds must be a number of seconds from 0 to %g, not %g\n", peck::kMaxSeconds,
                 options.seconds);
    return 2;
  }
  if (!peck::CheckSeed(seed, options.seed, "peck")) return 2;
  // ParseLevelList refuses an empty text, so the check for one comes first and leaving the option
  // out stays valid.
  if (!botLevels.empty() && !peck::ParseLevelList(botLevels, options.botLevels)) {
    std::fprintf(stderr, "peck: --bot-levels must be level numbers from 1 to 99, comma-separated (1,2,3), not %s\n",
                 botLevels.c_str());
    return 2;
  }
  // Looks at the parsed list, so it has to come after the parsing above.
  if (!options.botLevels.empty() && !options.bot) {
    std::fputs("peck: --bot-levels sets the levels the bot plays; give --bot with it\n", stderr);
    return 2;
  }
  // Each driver given adds one to the sum: --bot with --xr makes 2 and is refused, while a single
  // driver or none at all passes.
  if (options.bot + !options.headTrace.empty() + options.xr > 1) {
    std::fputs("peck: --bot, --head-trace and --xr each drive the head; give one of them\n", stderr);
    return 2;
  }
  // Reached only when every check above has passed; the result of Run becomes the exit code,
  // whereas a refused command line has already ended with 2.
  return peck::Run(options);
}
