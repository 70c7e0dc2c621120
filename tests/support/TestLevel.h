#pragma once
// A level file of content/ loaded into a fresh world with the project's settings and assets, with frame
// helpers and the captured log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

namespace peck::test {

class TestLevel : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 72;

  /// Loads `file` (relative to content/), runs its first frame and checks that its surface baked.
  void Load(const std::string& file, std::uint64_t seed = 7) {
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      logs.push_back(std::string(LogLevelName(level)) + ": " + std::string(m));
    });
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult result = loader.LoadFile(PECK_CONTENT_DIR "/" + file);
    ASSERT_TRUE(result) << result.error;
    Random::InitState(seed);
    world.Frame(kDt);
    ASSERT_TRUE(world.Service<Navigation>().HasSurface()) << world.Service<Navigation>().LastBakeError();
  }
  void TearDown() override { Debug::SetCapture({}); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  /// Runs frames until `done` holds; the number of frames run, or -1 when `limit` passed first.
  template <class F>
  int FramesUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      world.Frame(kDt);
    }
    return done() ? limit : -1;
  }
  /// Whether a warning or an error was logged.
  bool AnyProblem() const {
    for (const std::string& line : logs)
      if (line.rfind("warning", 0) == 0 || line.rfind("error", 0) == 0) return true;
    return false;
  }
  bool Logged(std::string_view line) const {
    for (const std::string& l : logs)
      if (l == line) return true;
    return false;
  }

  World world;
  std::vector<std::string> logs;
};

}  // namespace peck::test
