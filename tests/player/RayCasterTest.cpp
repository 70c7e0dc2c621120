#include "player/RayCaster.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/rendering/Material.h"
#include "platform/rendering/MeshRenderer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "player/Highlight.h"
#include "player/RayHit.h"

namespace peck {
namespace {

constexpr int kPlay = 8, kTerrain = 9, kFront = 10, kMenu = 11;
constexpr float kDt = 1.0f / 72;

// A head at the origin looking along +z, and peckable spheres whose focus hooks append "<name>+" and
// "<name>-" to one log.
struct AimFixture : ::testing::Test {
  World world;
  SceneObject* head = nullptr;
  SceneObject* front = nullptr;
  RayCaster* caster = nullptr;
  std::string focus;

  AimFixture() {
    head = SceneObject::Create("Head");
    caster = head->AddComponent<RayCaster>();
    caster->locked = false;
    caster->isHighlight = true;
    caster->playMask = LayerMask::Of({kPlay});
    caster->frontMask = LayerMask::Of({kFront});
    caster->menuMask = LayerMask::Of({kMenu});
    caster->terrainMask = LayerMask::Of({kTerrain});
    caster->castRadius = 0.2f;
    caster->frontCastRadius = 0.2f;
    front = SceneObject::Create("Front", head);
    front->transform().SetLocalPosition({0, -0.5f, 0});
    caster->frontColl = front;
  }

  SceneObject* Target(const char* name, Vector3 at, int layer = kPlay, float radius = 0.25f) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->transform().SetPosition(at);
    o->AddComponent<SphereCollider>()->radius = radius;
    RayHit* hit = o->AddComponent<RayHit>();
    const std::string n = name;
    hit->InFocus.AddListener([this, n] { focus += n + "+ "; });
    hit->OutFocus.AddListener([this, n] { focus += n + "- "; });
    return o;
  }
  SceneObject* Wall(Vector3 at) {
    SceneObject* o = SceneObject::Create("Wall");
    o->SetLayer(kTerrain);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = {4, 4, 0.1f};
    return o;
  }
  void Frame() { world.Frame(kDt); }
  SceneObject* Focus() const { return caster->simpleFocus.Get(); }
};

TEST_F(AimFixture, NothingInReachMeansNoTargetAndNoFocus) {
  Target("far", {0, 0, 5});  // beyond maxLenght 3
  Frame();
  EXPECT_FALSE(caster->hasTarget);
  EXPECT_EQ(caster->castInfo.collider.Get(), nullptr);
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_EQ(focus, "");
}

TEST_F(AimFixture, TurningFromOneTargetToAnotherTellsTheNewOneFirst) {
  SceneObject* a = Target("A", {0, 0, 2});
  Target("B", {2, 0, 0});
  Frame();
  EXPECT_TRUE(caster->hasTarget);
  EXPECT_EQ(Focus(), a);
  Frame();  // the same focus again: no hooks
  head->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  Frame();
  EXPECT_EQ(focus, "A+ B+ A- ");
  head->transform().SetRotation(Quaternion::Euler(0, -90, 0));
  Frame();
  EXPECT_EQ(focus, "A+ B+ A- B- ");
  EXPECT_FALSE(caster->hasTarget);
}

TEST_F(AimFixture, TerrainBlocksInPlayButNotInMenus) {
  Target("A", {0, 0, 2}, kPlay);
  Wall({0, 0, 1});
  caster->playMask = LayerMask::Of({kPlay});
  Frame();
  EXPECT_NE(caster->castInfo.collider.Get(), nullptr);  // the sweep passes the wall and finds A
  EXPECT_FALSE(caster->hasTarget);
  EXPECT_EQ(focus, "");

  caster->menuMode = true;
  caster->menuMask = LayerMask::Of({kPlay});
  Frame();
  EXPECT_TRUE(caster->hasTarget);
  EXPECT_EQ(focus, "A+ ");
}

TEST_F(AimFixture, FallbackSweepRunsOnlyInPlayWhenTheAimSweepMissed) {
  // The fallback sweep looks down from below the head; the aim sweep looks ahead.
  front->transform().SetLocalRotation(Quaternion::Euler(90, 0, 0));
  Target("low", {0, -2.0f, 0}, kFront);
  Frame();
  EXPECT_TRUE(caster->hasTarget);
  EXPECT_EQ(focus, "low+ ");
  SceneObject* ahead = Target("ahead", {0, 0, 2});
  Frame();  // the aim sweep hits: no fallback
  EXPECT_EQ(Focus(), ahead);
  ahead->SetActive(false);
  caster->menuMode = true;
  Frame();  // menus never fall back
  EXPECT_FALSE(caster->hasTarget);
  EXPECT_EQ(focus, "low+ ahead+ low- ahead- ");
}

TEST_F(AimFixture, LockingReleasesFocusButKeepsHasTarget) {
  Target("A", {0, 0, 2});
  Frame();
  caster->locked = true;
  Frame();
  EXPECT_EQ(focus, "A+ A- ");
  EXPECT_EQ(Focus(), nullptr);
  EXPECT_TRUE(caster->hasTarget);
  caster->isHighlight = false;
  caster->locked = false;
  Frame();  // unlocked but highlighting off: still no sweep
  EXPECT_TRUE(caster->hasTarget);
  EXPECT_EQ(focus, "A+ A- ");
}

TEST_F(AimFixture, DestroyedFocusHearsNothing) {
  SceneObject* a = Target("A", {0, 0, 2});
  Frame();
  SceneObject::Destroy(a);
  Frame();  // destroyed at the end of this frame (still swept in it)
  Target("B", {0, 0, 2.5f});
  Frame();
  EXPECT_EQ(focus, "A+ B+ ");
}

TEST_F(AimFixture, AreaSweepListsNearestFirstSkipsTerrainAndCountsColliders) {
  caster->playMask = LayerMask::Of({kPlay, kTerrain});
  SceneObject* farOne = Target("far", {0, 0, 4});
  SceneObject* twice = Target("twice", {0.5f, 0, 2});
  twice->AddComponent<SphereCollider>()->center = {0, 0.3f, 0};
  Target("rock", {0, 0, 1}, kTerrain);
  Target("outside", {0, 0, 9});
  caster->AreaCast();
  ASSERT_EQ(caster->areaColliderList.size(), 3u);
  EXPECT_EQ(caster->areaColliderList[0].Get(), twice);
  EXPECT_EQ(caster->areaColliderList[1].Get(), twice);
  EXPECT_EQ(caster->areaColliderList[2].Get(), farOne);
  ASSERT_EQ(caster->areaInfo.size(), 4u);  // the terrain hit is in the sweep, not in the list
  for (std::size_t i = 1; i < caster->areaInfo.size(); ++i)
    EXPECT_LE(caster->areaInfo[i - 1].distance, caster->areaInfo[i].distance);
  caster->AreaCast();  // the list is refilled, not appended to
  EXPECT_EQ(caster->areaColliderList.size(), 3u);
}

TEST_F(AimFixture, TheCursorLightsUpOnFocusAndGoesDarkOnLoss) {
  Material shared("peck/cursor");
  shared.SetInt("_highlight", 0);
  SceneObject* cursorObject = SceneObject::Create("Cursor", head);
  auto* renderer = cursorObject->AddComponent<MeshRenderer>();
  renderer->SetSharedMaterials({&AssetLibrary::Get().Add<Material>("AimCursorTest", shared)});
  cursorObject->SetActive(false);  // the highlight copies the materials on creation, once wired
  Highlight* cursor = cursorObject->AddComponent<Highlight>();
  cursor->thisRenderer = renderer;
  cursorObject->SetActive(true);
  caster->cursor = cursor;
  auto lit = [&] { return renderer->sharedMaterials()[0]->GetInt("_highlight"); };

  Target("A", {0, 0, 2});
  Frame();
  EXPECT_EQ(lit(), 1) << "focus gained";
  head->transform().SetRotation(Quaternion::Euler(0, 90, 0));
  Frame();
  EXPECT_EQ(lit(), 0) << "focus lost";
  head->transform().SetRotation(Quaternion::Identity());
  Frame();
  EXPECT_EQ(lit(), 1);
  caster->locked = true;
  Frame();
  EXPECT_EQ(lit(), 0) << "locking the ray lets go of the focus";
}

TEST_F(AimFixture, TriggersOfPeckablesAreSweptAndTriggerVolumesDoNotBlockTheLineTest) {
  SceneObject* a = Target("A", {0, 0, 2});
  a->GetComponent<SphereCollider>()->isTrigger = true;
  SceneObject* volume = SceneObject::Create("Volume");  // a trigger volume on the terrain layer, in between
  volume->SetLayer(kTerrain);
  volume->transform().SetPosition({0, 0, 1});
  auto* box = volume->AddComponent<BoxCollider>();
  box->size = {4, 4, 0.1f};
  box->isTrigger = true;
  Frame();
  EXPECT_EQ(caster->castInfo.collider.Get(), a->GetComponent<SphereCollider>());
  EXPECT_TRUE(caster->hasTarget);
  EXPECT_EQ(Focus(), a);
  box->isTrigger = false;  // a solid wall there does block
  Frame();
  Frame();
  EXPECT_FALSE(caster->hasTarget);
}

// A sweep passes through what its sphere already overlaps at the start: a target the head is poked into
// is still the one aimed at, nearer than anything further along, while one touching the back of the head
// is not.
TEST_F(AimFixture, WhatTheHeadAlreadyTouchesAheadIsTheTarget) {
  SceneObject* far = Target("far", {0, 0, 2});
  Target("behind", {0, 0, -0.3f});
  Frame();
  EXPECT_EQ(Focus(), far) << "touching the back of the head does not count";

  SceneObject* poked = Target("poked", {0.1f, -0.1f, 0.15f});  // the head is inside it
  Frame();
  EXPECT_TRUE(caster->hasTarget);
  EXPECT_EQ(Focus(), poked);
  EXPECT_EQ(caster->castInfo.distance, 0);
}

TEST(RayHitTest, SetRayHitKeepsTheCallerPositionOfAnEmptyCaller) {
  World world;
  SceneObject* player = SceneObject::Create("Player");
  player->transform().SetPosition({1, 2, 3});
  RayHit* hit = SceneObject::Create("Bread")->AddComponent<RayHit>();
  RaycastHit info;
  info.point = {0, 0, 1};
  hit->SetRayHit(player, info, 10, true, true, 1, true);
  EXPECT_EQ(hit->caller.Get(), player);
  EXPECT_EQ(hit->callerPosition, Vector3(1, 2, 3));
  EXPECT_EQ(hit->rayInfo.point, Vector3(0, 0, 1));
  EXPECT_TRUE(hit->isAttack && hit->force && hit->isPick);
  hit->SetRayHit(nullptr, RaycastHit{}, 2, false, false, 3, false);
  EXPECT_EQ(hit->caller.Get(), nullptr);
  EXPECT_EQ(hit->callerPosition, Vector3(1, 2, 3));
  EXPECT_EQ(hit->damage, 3);
  EXPECT_FLOAT_EQ(hit->rayStrenght, 2);
  EXPECT_FALSE(hit->isAttack || hit->force || hit->isPick);
}

}  // namespace
}  // namespace peck
