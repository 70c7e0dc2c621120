// Particle effects, trails and lines over time.
#include <gtest/gtest.h>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/rendering/Camera.h"
#include "platform/rendering/LineRenderer.h"
#include "platform/rendering/ParticleEffect.h"
#include "platform/rendering/TrailRenderer.h"

namespace peck {
namespace {

TEST(ParticleEffect, PlaysForItsDurationAndReportsTheEndOfItsParticles) {
  World world;
  auto* object = SceneObject::Create("explosion");
  // Kept inactive while the duration, lifetime and listener are set, because activation starts the
  // effect.
  object->SetActive(false);
  auto* effect = object->AddComponent<ParticleEffect>();
  effect->duration = 0.5f;
  effect->startLifetime = 0.25f;
  int stopped = 0;
  effect->stopped.AddListener([&] { ++stopped; });
  object->SetActive(true);  // plays on awake
  EXPECT_TRUE(effect->IsPlaying());
  world.RunFor(0.375, 8);
  EXPECT_TRUE(effect->IsEmitting());
  world.Frame(0.125f);  // 0.5 s: emission over, particles still alive
  EXPECT_FALSE(effect->IsPlaying());
  EXPECT_TRUE(effect->IsAlive());
  // The event waits for the last particle, not for the end of emission.
  EXPECT_EQ(stopped, 0);
  // A particle born at the very end of the 0.5 s lives 0.25 s more, so by 0.75 s none is left.
  world.RunFor(0.25, 8);
  EXPECT_FALSE(effect->IsAlive());
  EXPECT_EQ(stopped, 1);
  // More time after the end must not raise the event again.
  world.RunFor(1, 8);
  EXPECT_EQ(stopped, 1);

  effect->loop = true;
  effect->Play();
  world.RunFor(3, 8);
  EXPECT_TRUE(effect->IsPlaying()) << "a looping effect plays until stopped";
  effect->Stop();
  EXPECT_FALSE(effect->IsPlaying());
  // Stop ends emission only; particles already out live up to 0.25 s longer, and then the count
  // goes from 1 to 2.
  world.RunFor(0.25, 8);
  EXPECT_EQ(stopped, 2);
}

TEST(TrailRenderer, PointsAgeOutAndClearEmptiesIt) {
  World world;
  auto* object = SceneObject::Create("bread");
  auto* trail = object->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  for (int i = 0; i < 8; ++i) {
    object->transform().SetPosition({static_cast<float>(i), 0, 0});
    world.Frame(0.125f);
  }
  // One point per frame of 0.125 s and a life of 0.5 s leave 0.5 / 0.125 = 4 points, those at x =
  // 4 to 7.
  EXPECT_EQ(trail->positionCount(), 4) << "points older than 0.5 s are gone";
  // Points run from oldest to newest, so the last index holds the latest position.
  EXPECT_EQ(trail->GetPosition(3), Vector3(7, 0, 0));
  // With emitting off no new points come in, while the old ones keep ageing until the trail is
  // empty.
  trail->emitting = false;
  world.RunFor(0.5, 8);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  world.Frame(0.125f);
  // Clear acts at once: the count is read with no frame in between.
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST(LineRenderer, PointsAndWidths) {
  World world;
  auto* line = SceneObject::Create("bar")->AddComponent<LineRenderer>();
  line->SetPositionCount(2);
  line->SetPosition(1, {3, 0, 0});
  // With a count of 2 the valid indices are 0 and 1; the refused call changes neither the count
  // nor point 1.
  line->SetPosition(2, {9, 9, 9});  // out of range: refused
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), Vector3(3, 0, 0));
  line->startWidth = 1;
  line->endWidth = 0;
  line->widthMultiplier = 2;
  // Halfway between 1 and 0 the width is 0.5, and the multiplier of 2 makes it 1.
  EXPECT_FLOAT_EQ(line->WidthAt(0.5f), 1);
  line->colorGradient = Gradient::Solid(Color::Red());
  EXPECT_EQ(line->colorGradient.Evaluate(0.7f), Color::Red());
}

TEST(Camera, TheMainCameraIsTheRunningOneTaggedMainCamera) {
  World world;
  SceneObject::Create("spare")->AddComponent<Camera>();
  // A running camera without the tag is no fallback.
  EXPECT_EQ(Camera::Main(), nullptr);
  auto* head = SceneObject::Create("head");
  head->SetTag("MainCamera");
  auto* camera = head->AddComponent<Camera>();
  EXPECT_EQ(Camera::Main(), camera);
  head->transform().SetPosition({0, 2, 0});
  // The point is 5 units ahead on the view axis along +z, so it projects to x = 0 with a depth
  // inside the -1 to 1 clip range.
  const Vector3 inFront = camera->ProjectionMatrix(1).MultiplyPoint(camera->WorldToCameraMatrix().MultiplyPoint({0, 2, 5}));
  EXPECT_NEAR(inFront.x, 0, 1e-5f);
  EXPECT_GT(inFront.z, -1);
  EXPECT_LT(inFront.z, 1);
  // The tag alone is not enough: once its object is inactive, the camera no longer counts as main.
  head->SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
}  // namespace peck
