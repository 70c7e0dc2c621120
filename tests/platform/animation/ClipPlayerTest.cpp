// Clip players: how long a clip plays at a speed, looping, holding a frame, and clip events.
#include <gtest/gtest.h>

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/animation/ClipPlayer.h"

namespace peck {
namespace {

TEST(ClipPlayer, PlaysForTheClipLengthOverItsSpeed) {
  struct Case {
    float speed;
    int framesPlaying;  // frames of 1/8 s for which IsPlaying holds after Play
  };
  for (const Case& c : {Case{1, 7}, Case{2, 3}, Case{0.5f, 15}}) {
    SCOPED_TRACE(c.speed);
    World world;
    AnimationClip fade("fadein", 1.0f);
    auto* player = SceneObject::Create("fader")->AddComponent<ClipPlayer>();
    player->clips.push_back(&fade);
    player->speed = c.speed;
    ASSERT_TRUE(player->Play("fadein"));
    for (int i = 0; i < c.framesPlaying; ++i) {
      world.Frame(0.125f);
      ASSERT_TRUE(player->IsPlaying()) << "frame " << i;
    }
    world.Frame(0.125f);
    EXPECT_FALSE(player->IsPlaying());
  }
}

TEST(ClipPlayer, DefaultClipLoopingAndHeldFrames) {
  World world;
  AnimationClip loop("spin", 0.5f, true);
  AnimationClip once("pop", 0.25f);
  auto* object = SceneObject::Create("fx");
  object->SetActive(false);
  auto* player = object->AddComponent<ClipPlayer>();
  player->clip = &loop;
  player->clips.push_back(&once);
  object->SetActive(true);  // plays the default clip automatically
  world.RunFor(3, 8);
  EXPECT_TRUE(player->IsPlaying("spin"));

  player->SetClipSpeed(&once, 0);  // a clip held at speed 0 plays on without moving
  player->Play(&once);
  world.RunFor(3, 8);
  EXPECT_TRUE(player->IsPlaying("pop"));
  EXPECT_EQ(player->time(), 0);

  player->Sample(&once, 0);  // the first frame, shown without playing
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(player->CurrentClip(), &once);
  EXPECT_FALSE(player->Play("missing"));
  object->SetActive(false);
  EXPECT_FALSE(player->IsPlaying());
}

class StepCounter : public Component {
 public:
  int steps = 0;
  void FootStep() { ++steps; }
};
PECK_COMPONENT(StepCounter) { type.Operation("FootStep", &StepCounter::FootStep); }

TEST(ClipPlayer, EventsCallOperationsOfTheAnimatedObject) {
  World world;
  AnimationClip walk("walk", 1.0f, true);
  walk.events = {{0.25f, "FootStep"}, {0.75f, "FootStep"}};
  auto* object = SceneObject::Create("pigeon");
  auto* counter = object->AddComponent<StepCounter>();
  auto* player = object->AddComponent<ClipPlayer>();
  player->Play(&walk);
  world.RunFor(2.5, 8);  // two and a half loops: 0.25, 0.75 in each, then 0.25
  EXPECT_EQ(counter->steps, 5);
}

}  // namespace
}  // namespace peck
