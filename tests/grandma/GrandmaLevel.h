#pragma once
// The grandma's test level (content/test/grandma-level.yaml) loaded into a fresh world.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ObjectPooler.h"
#include "grandma/AI_Grandma.h"
#include "match/LevelKnowledge.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/assets/Assets.h"
#include "platform/navigation/Navigation.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/PlayerManager.h"

namespace peck::test {

class GrandmaLevel : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 72;

  void SetUp() override {
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      logs.push_back(std::string(LogLevelName(level)) + ": " + std::string(m));
    });
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult result = loader.LoadFile(PECK_CONTENT_DIR "/test/grandma-level.yaml");
    ASSERT_TRUE(result) << result.error;
    Random::InitState(7);
    world.Frame(kDt);
    // The level starts its match by a clip; tests start it themselves.
    if (ClipPlayer* start = world.Find("Match")->GetComponent<ClipPlayer>()) start->Stop();
    ASSERT_TRUE(world.Service<Navigation>().HasSurface()) << world.Service<Navigation>().LastBakeError();
    SceneObject* grandmaObject = world.Find("Grandma");
    ASSERT_NE(grandmaObject, nullptr);
    grandma = grandmaObject->GetComponent<AI_Grandma>();
    match = MatchManager::Instance();
    know = LevelKnowledge::Instance();
    pooler = ObjectPooler::Instance();
    player = PlayerManager::Instance();
    ASSERT_TRUE(grandma && match && know && pooler && player);
    ASSERT_EQ(know->players.size(), 1u);
  }
  void TearDown() override { Debug::SetCapture({}); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  template <class F>
  int FramesUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      world.Frame(kDt);
    }
    return done() ? limit : -1;
  }
  // The pool position a copy came from.
  int PoolOf(const SceneObject* go) const {
    for (std::size_t i = 0; i < pooler->poolItems.size(); ++i)
      for (const Ref<SceneObject>& copy : pooler->poolItems[i].pooledObjects)
        if (copy.Get() == go) return static_cast<int>(i);
    return -1;
  }
  int ZoneIndex(const LevelKnowledge::ThrowZone* zone) const {
    for (std::size_t i = 0; i < know->throwZones.size(); ++i)
      if (&know->throwZones[i] == zone) return static_cast<int>(i);
    return -1;
  }
  bool AnyError() const {
    for (const std::string& line : logs)
      if (line.rfind("warning", 0) == 0 || line.rfind("error", 0) == 0) return true;
    return false;
  }

  World world;
  std::vector<std::string> logs;
  AI_Grandma* grandma = nullptr;
  MatchManager* match = nullptr;
  LevelKnowledge* know = nullptr;
  ObjectPooler* pooler = nullptr;
  PlayerManager* player = nullptr;
};

}  // namespace peck::test
