#include "app/Runner.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/Log.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/BotDriver.h"
#include "platform/devices/Devices.h"
#include "platform/devices/HeadTrace.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneManager.h"

namespace peck {

namespace {

int Fail(const std::string& reason) {
  std::fprintf(stderr, "peck: %s\n", reason.c_str());
  return 1;
}

}  // namespace

int Run(const RunOptions& options) {
  if (options.log) {
    // Every message goes to standard output with its frame, whatever the game's own switch says; the console
    // copy would only repeat it on standard error.
    Debug::SetEnabled(false);
    Debug::SetCapture([](long frame, LogLevel level, std::string_view message) {
      const std::string_view word = LogLevelName(level);
      std::fprintf(stdout, "%ld %.*s %.*s\n", frame, static_cast<int>(word.size()), word.data(),
                   static_cast<int>(message.size()), message.data());
    });
  }
  if (!std::filesystem::is_directory(options.content)) return Fail(options.content + ": no such content folder");
  SceneManager::SetDefaultContentFolder(options.content);
  if (!options.prefs.empty()) Preferences::SetDefaultFile(options.prefs);

  World world(options.seed);
  std::string error;
  if (!LoadProjectSettings(options.content + "/settings.yaml", world, error)) return Fail(error);
  if (!AssetLibrary::Get().LoadFolder(options.content + "/assets", error)) return Fail(error);
  SceneManager& scenes = world.Service<SceneManager>();
  if (!scenes.LoadSceneList(error)) return Fail(error);

  if (options.bot) world.Service<Devices>().UseDriver<BotDriver>(options.seed);
  if (!options.headTrace.empty() && !InstallHeadTrace(world, options.headTrace, 1.0f / options.fps, error))
    return Fail(error);

  if (!options.scene.empty()) {
    if (SceneLoadResult result = scenes.LoadScene(options.scene); !result) return Fail(result.error);
  } else {
    const SceneEntry* first = scenes.Scenes().Find(0);
    if (!first) return Fail(options.content + "/scenes.yaml lists no scenes");
    if (!std::filesystem::exists(first->path)) {
      std::fprintf(stderr, "peck: no game scenes yet (scene 0, %s, has no file %s); running an empty world\n",
                   first->name.c_str(), first->path.c_str());
    } else if (SceneLoadResult result = scenes.LoadScene(0); !result) {
      return Fail(result.error);
    }
  }

  const long frames = std::lround(options.seconds * options.fps);
  const float frameTime = 1.0f / options.fps;
  for (long i = 0; i < frames && !scenes.QuitRequested(); ++i) world.Frame(frameTime);
  std::fflush(stdout);
  Debug::SetCapture({});
  return 0;
}

}  // namespace peck
