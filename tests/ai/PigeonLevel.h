#pragma once
// The pigeon test level, loaded with the project's settings and assets. The level would start its match on
// loading; here it does not run until a test starts it, so the brains leave the bodies alone unless a test
// wants them to decide.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ai/AI_Info.h"
#include "ai/AI_PathManager.h"
#include "ai/AI_Pigeon.h"
#include "ai/AI_PigeonBrain.h"
#include "ai/AI_Target.h"
#include "ai/FrontHit.h"
#include "common/ObjectPooler.h"
#include "match/Item.h"
#include "match/MatchManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/devices/Devices.h"
#include "platform/devices/ScriptedDriver.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Renderer.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/RayHit.h"

namespace peck::testing {

using State = AI_Pigeon::AIState;

class PigeonLevel : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 72;
  static constexpr std::size_t kBreadPool = 0, kPigeonPool = 1;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    Devices::Current().UseDriver<ScriptedDriver>().next.head.position = {0, 1.6f, 0};
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      logs.emplace_back(m);
      if (level != LogLevel::Log) problems.emplace_back(m);
    });
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult level = loader.LoadFile(PECK_CONTENT_DIR "/test/pigeon-level.yaml");
    ASSERT_TRUE(level) << level.error;
    match = MatchManager::Instance();
    ASSERT_NE(match, nullptr);
    match->StopAllRoutines();  // the level starts its match on loading; a test starts it when it wants
    Frames(2);  // the pools fill on their first frame, the walkable surface bakes
    pooler = ObjectPooler::Instance();
    ASSERT_NE(pooler, nullptr);
    ASSERT_GT(pooler->poolItems.size(), 9u);
    for (std::size_t i = 0; i < 6; ++i) {
      SceneObject* o = PigeonPool().pooledObjects.at(i).Get();
      ASSERT_NE(o, nullptr);
      placed.push_back(o->GetComponent<AI_Pigeon>());
      ASSERT_NE(placed.back(), nullptr);
    }
    food = {BreadPool().pooledObjects.at(0)->GetComponent<Item>(), BreadPool().pooledObjects.at(1)->GetComponent<Item>()};
    Run(1.2f);  // the placed pigeons and the food grow in
  }
  void TearDown() override { Debug::SetCapture({}); }

  ObjectPoolItem& PigeonPool() { return pooler->poolItems[kPigeonPool]; }
  ObjectPoolItem& BreadPool() { return pooler->poolItems[kBreadPool]; }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  void Run(float seconds) { Frames(static_cast<int>(seconds * 72 + 0.5f)); }
  /// Runs frames until `done` holds or `seconds` have passed; whether it held.
  bool RunUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 72); ++i) {
      if (done()) return true;
      world.Frame(kDt);
    }
    return done();
  }
  bool RunUntilState(AI_Pigeon* p, State s, float seconds) {
    return RunUntil([&] { return p->state == s; }, seconds);
  }

  /// A grown pigeon from the pool, switched on at `at` in state `s`.
  AI_Pigeon* Spawn(Vector3 at, State s = State::Idle) {
    SceneObject* o = pooler->GetPooledObject(PigeonPool());
    AI_Pigeon* p = o->GetComponent<AI_Pigeon>();
    p->isEgg = false;
    p->state = s;
    p->dontWander = true;
    o->transform().SetPositionAndRotation(at, Quaternion::Identity());
    o->SetActive(true);
    return p;
  }
  /// Every placed pigeon stops wandering by itself (they all start in Idle).
  void Calm() {
    for (AI_Pigeon* p : placed) p->dontWander = true;
  }
  /// Delivers a hit to the pigeon's own record, as the player's peck or a blast does.
  static void Peck(AI_Pigeon* p, Vector3 from, float strength, int damage, bool force) {
    RayHit* record = p->rayHit.Get();
    RaycastHit h;
    h.point = p->transform().Position();
    h.normal = (h.point - from).Normalized();
    SceneObject* caller = SceneObject::Create("Hitter");
    caller->transform().SetPosition(from);
    record->SetRayHit(caller, h, strength, true, force, damage, false);
    record->Hit.Invoke();
  }
  static int Count(const std::vector<std::string>& lines, std::string_view text) {
    int n = 0;
    for (const std::string& l : lines) n += l == text;
    return n;
  }

  World world;
  ObjectPooler* pooler = nullptr;
  MatchManager* match = nullptr;
  std::vector<AI_Pigeon*> placed;
  std::vector<Item*> food;
  std::vector<std::string> logs, problems;
};

}  // namespace peck::testing
