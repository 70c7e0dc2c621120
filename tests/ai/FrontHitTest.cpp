// The trigger in front of a pigeon: remembering what stands there, and running it over as a rolling egg.
#include "ai/FrontHit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AiLevel.h"

namespace peck {
namespace {

class FrontHitTest : public test::AiLevel {
 protected:
  void SetUp() override {
    AiLevel::SetUp();
    pigeon = SceneObject::Create("Pigeon");
    pigeon->SetLayer(Layer("Pigeon"));
    pigeon->transform().SetPosition({-10, 0.3f, 0});
    pigeon->AddComponent<Rigidbody>()->isKinematic = true;
    pigeon->AddComponent<SphereCollider>()->radius = 0.3f;
    pigeon->AddComponent<RayHit>()->Hit.AddListener([this] { hits.push_back("Pigeon"); });
    SceneObject* front = SceneObject::Create("Front", pigeon);
    front->SetLayer(Layer("Sensor"));
    front->transform().SetLocalPosition({0, 0, 0.6f});
    auto* volume = front->AddComponent<SphereCollider>();
    volume->radius = 0.4f;
    volume->isTrigger = true;
    frontHit = front->AddComponent<FrontHit>();
    frontHit->mask = LayerMask::Of({Layer("Pigeon"), Layer("Player")});
    frontHit->runOverForce = 6;
    frontHit->runOverDamage = 2;
    frontHit->debugSphere = volume;
    frontHit->Trig.AddListener([this] { ++trigs; });
    victim = Target({0, 0.3f, 5}, "Pigeon", "Victim");
    Target({0, 0.3f, 5.2f}, "Item", "Crumb");  // not on a counted layer
    Frames(2);
  }
  // Puts the pigeon where its front volume covers (or leaves) the victim.
  void Step(bool onto) {
    pigeon->transform().SetPosition(onto ? Vector3(0, 0.3f, 4.4f) : Vector3(0, 0.3f, 0));
    Frames(2);
  }

  SceneObject* pigeon = nullptr;
  FrontHit* frontHit = nullptr;
  RayHit* victim = nullptr;
  int trigs = 0;
};

TEST_F(FrontHitTest, RememberModeKeepsWhatStandsInFrontAndHitsNothing) {
  frontHit->record = true;
  Step(true);
  EXPECT_EQ(frontHit->recordedTarget.Get(), &victim->sceneObject());
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(trigs, 0);
  Step(false);
  EXPECT_FALSE(frontHit->recordedTarget);
  // Switching the volume on again forgets whatever it held.
  Step(true);
  frontHit->sceneObject().SetActive(false);
  frontHit->sceneObject().SetActive(true);
  EXPECT_FALSE(frontHit->recordedTarget);
}

TEST_F(FrontHitTest, RunOverModeHitsEachQualifyingObjectOncePerEntryAndFiresTrigEachTime) {
  frontHit->record = false;
  Step(true);
  EXPECT_EQ(hits, std::vector<std::string>{"Victim"});
  EXPECT_EQ(trigs, 1);
  EXPECT_EQ(victim->caller.Get(), pigeon) << "the strike comes from the pigeon's root";
  EXPECT_FLOAT_EQ(victim->rayStrenght, 6);
  EXPECT_EQ(victim->damage, 2);
  EXPECT_TRUE(victim->isAttack);
  EXPECT_FALSE(victim->force);
  Frames(10);  // staying inside is no new entry
  EXPECT_EQ(trigs, 1);
  Step(false);
  Step(true);
  EXPECT_EQ(hits, (std::vector<std::string>{"Victim", "Victim"}));
  EXPECT_EQ(trigs, 2);
  EXPECT_FALSE(frontHit->recordedTarget);
}

}  // namespace
}  // namespace peck
