/*
 * Carries out one headless run and turns its outcome into an exit code. Run connects the game's
 * log to the observer and the standard streams, then calls RunWith, which loads the content,
 * chooses what drives the devices, opens the output files, steps the world in frames of equal
 * length and writes the reports. In each frame the world moves first, then the observer and the
 * telemetry read the state it produced. Setup errors end the run through Fail, except for a
 * headset that cannot be opened.
 */
#include "app/Runner.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/Check.h"
#include "app/GameStart.h"
#include "app/RunObserver.h"
#include "app/Telemetry.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/BotDriver.h"
#include "platform/devices/Devices.h"
#include "platform/devices/HeadTrace.h"
#include "platform/devices/openxr/OpenXRDriver.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"

namespace peck {

namespace {

// Returns the exit code so that a caller can report and leave in one statement.
int Fail(const std::string& reason) {
  std::fprintf(stderr, "peck: %s\n", reason.c_str());
  return 1;
}

int RunWith(const RunOptions& options, RunObserver& observer);

}  // namespace

int Run(const RunOptions& options) {
  RunObserver observer;
  const bool log = options.log;
  if (log) Debug::SetEnabled(false);  // every message goes to standard output; a console copy would repeat it
  // The capture refers to the local observer, so it has to be removed before Run returns. Messages
  // are string views without a terminator, hence the explicit lengths in the format.
  Debug::SetCapture([&observer, log](long frame, LogLevel level, std::string_view message) {
    observer.OnLog(message);
    if (!log) return;
    const std::string_view word = LogLevelName(level);
    std::fprintf(stdout, "%ld %.*s %.*s\n", frame, static_cast<int>(word.size()), word.data(),
                 static_cast<int>(message.size()), message.data());
  });
  // Problems the user must see reach standard error even after the game has switched its messages off.
  Debug::SetProblemSink([](LogLevel, std::string_view message) {
    std::fprintf(stderr, "peck: %.*s\n", static_cast<int>(message.size()), message.data());
  });
  // Every early return inside RunWith comes back here, so the hooks below are cleared on all those
  // paths. The world is a local of RunWith, so messages logged while it is torn down still reach
  // the observer.
  const int code = RunWith(options, observer);
  std::fflush(stdout);
  Debug::SetCapture({});
  Debug::SetProblemSink({});
  return code;
}

namespace {

int RunWith(const RunOptions& options, RunObserver& observer) {
  if (!std::filesystem::is_directory(options.content)) return Fail(options.content + ": no such content folder");
  // A check ends here, before a world is made for playing. Problems go to standard output, and a
  // single one makes the exit code 1.
  if (options.check) {
    const CheckReport report = CheckContent(options.content);
    for (const std::string& problem : report.problems) std::fprintf(stdout, "%s\n", problem.c_str());
    std::fprintf(stdout, "peck --check: %d scenes and %d templates loaded, %zu problem%s\n", report.scenes,
                 report.templates, report.problems.size(), report.problems.size() == 1 ? "" : "s");
    return report.problems.empty() ? 0 : 1;
  }
  // Both defaults are in place before the world exists, so services made while the content loads
  // can find them.
  SceneManager::SetDefaultContentFolder(options.content);
  if (!options.prefs.empty()) Preferences::SetDefaultFile(options.prefs);

  World world(options.seed);
  std::string error;
  if (!LoadGameContent(world, options.content, error)) return Fail(error);
  SceneManager& scenes = world.Service<SceneManager>();

  // The bot gets the same seed as the world, so one number fixes both.
  if (options.bot) world.Service<Devices>().UseDriver<BotDriver>(options.seed).levels = options.botLevels;
  const OpenXRDriver* headset = nullptr;
  if (options.xr) {
    if (std::unique_ptr<OpenXRDriver> driver = OpenXRDriver::Open({}, error)) {
      // Taken before the move, which empties the unique_ptr. Devices owns the driver from then on;
      // this pointer only serves to ask whether the session has ended.
      headset = driver.get();
      world.Service<Devices>().SetDriver(std::move(driver));
    } else {
      std::fprintf(stderr, "peck: %s; the head holds still\n", error.c_str());
    }
  }
  // The trace is given the length of one frame, the same step the loop below uses.
  if (!options.headTrace.empty() && !InstallHeadTrace(world, options.headTrace, 1.0f / options.fps, error))
    return Fail(error);
  Telemetry telemetry;
  if (!options.telemetry.empty() && !telemetry.Open(options.telemetry, options.telemetryObjects, error))
    return Fail(error);
  // The summary file is opened now, so that a path that cannot be written stops the run before it starts.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> summary(nullptr, std::fclose);
  if (!options.summary.empty()) {
    summary.reset(std::fopen(options.summary.c_str(), "w"));
    if (!summary) return Fail(options.summary + ": cannot write the summary file (" + std::strerror(errno) + ")");
  }

  if (!StartGame(world, options.scene, options.content, error)) return Fail(error);

  // The progress line is for a person watching a terminal; it never mixes with the log or a pipe.
  const bool progress = options.bot && !options.log && isatty(fileno(stdout));
  const auto started = std::chrono::steady_clock::now();
  auto realSeconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
  // Starts below zero so that the first progress line is due at once.
  double shown = -1;

  // 30 seconds at 72 frames a second give 2160 frames. Rounding keeps a product that lands just
  // under a whole number from losing a frame.
  const long frames = std::lround(options.seconds * options.fps);
  const float frameTime = 1.0f / options.fps;
  std::string shownScene = scenes.ActiveSceneName();
  // A headset's runtime may end the session (the player quits from its menu): the run ends with it.
  for (long frame = 0; frame < frames && !scenes.QuitRequested() && !(headset && headset->Finished()); ++frame) {
    world.Frame(frameTime);
    if (options.log && scenes.ActiveSceneName() != shownScene) {
      shownScene = scenes.ActiveSceneName();
      std::fprintf(stdout, "%ld scene %s\n", world.time().frameCount, shownScene.c_str());
      std::fflush(stdout);  // a reader of the log (scripts/soak.sh) acts on scene changes as they happen
    }
    observer.AfterFrame(world, frameTime);
    telemetry.Write(world);
    // The clock is looked at on every 16th frame, and the line is drawn at most ten times a
    // second.
    if (progress && (frame & 15) == 0) {
      if (const double real = realSeconds(); real - shown >= 0.1) {
        shown = real;
        // The carriage return goes back to the line's start, and the escape sequence wipes what is
        // left of a longer line before it.
        std::fprintf(stdout, "\r%s\033[K", observer.ProgressLine(world.time().unscaledTime, real).c_str());
        std::fflush(stdout);
      }
    }
  }
  if (options.log && scenes.QuitRequested()) std::fprintf(stdout, "%ld quit\n", world.time().frameCount);
  observer.Finish(world);
  if (progress) std::fputs("\r\033[K", stdout);
  // Closed here and not left to the destructor, so that a failed write can become the exit code.
  if (!telemetry.Close(error)) return Fail(error);

  const double simulated = world.time().unscaledTime;
  if (options.bot) {
    observer.PrintTable(stdout);
    std::fprintf(stdout, "%.1f simulated seconds in %.2f real seconds\n", simulated, realSeconds());
  }
  if (summary) {
    const std::string json = observer.Json(simulated);
    const bool written = std::fwrite(json.data(), 1, json.size(), summary.get()) == json.size();
    // release() gives up ownership, so the file is not closed a second time on return. fclose
    // stands first in the condition: it runs even after a short write, and it reports errors that
    // show up when the last buffered bytes go out.
    if (std::fclose(summary.release()) != 0 || !written) return Fail(options.summary + ": writing the summary failed");
  }
  return 0;
}

}  // namespace

}  // namespace peck
