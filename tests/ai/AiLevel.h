#pragma once
// The enemies' test level (content/test/ai-level.yaml) loaded into a fresh world, with helpers that place
// walkers, bodies and hit targets on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "player/RayHit.h"

namespace peck::test {

class AiLevel : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60;

  void SetUp() override {
    Debug::SetCapture([this](long, LogLevel level, std::string_view m) {
      logs.push_back(std::string(LogLevelName(level)) + ": " + std::string(m));
    });
    std::string error;
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
    SceneLoader loader(world, PECK_CONTENT_DIR);
    const SceneLoadResult result = loader.LoadFile(PECK_CONTENT_DIR "/test/ai-level.yaml");
    ASSERT_TRUE(result) << result.error;
    world.Frame(kDt);
    ASSERT_TRUE(world.Service<Navigation>().HasSurface()) << world.Service<Navigation>().LastBakeError();
  }
  void TearDown() override { Debug::SetCapture({}); }

  int Layer(std::string_view name) const { return world.LayerIndex(name); }
  SceneObject* Find(std::string_view path) const { return world.Find(path); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(kDt);
  }
  // Runs frames until `done` holds or `limit` frames have passed; the frames run.
  template <class F>
  int FramesUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return i;
      world.Frame(kDt);
    }
    return done() ? limit : -1;
  }

  // A walker standing on the surface at `at`, with its agent tuned like a pigeon's.
  NavMeshAgent* Walker(Vector3 at, std::string name = "Walker") {
    SceneObject* o = SceneObject::Create(std::move(name));
    o->transform().SetPosition(at);
    auto* agent = o->AddComponent<NavMeshAgent>();
    agent->radius = 0.4f;
    agent->height = 1;
    agent->speed = 4;
    agent->acceleration = 20;
    agent->stoppingDistance = 0.3f;
    return agent;
  }

  // A peckable object with a hit record and a ball collider on `layer`, held still by a kinematic body, that
  // counts the hits delivered to it.
  RayHit* Target(Vector3 at, std::string_view layer, std::string name = "Target") {
    SceneObject* o = SceneObject::Create(std::move(name));
    o->SetLayer(Layer(layer));
    o->transform().SetPosition(at);
    o->AddComponent<Rigidbody>()->isKinematic = true;
    o->AddComponent<SphereCollider>()->radius = 0.3f;
    RayHit* record = o->AddComponent<RayHit>();
    record->Hit.AddListener([this, o] { hits.push_back(o->Name()); });
    return record;
  }

  World world;
  std::vector<std::string> logs;
  std::vector<std::string> hits;  // names of the objects whose Hit hook ran, in order
};

}  // namespace peck::test
