// What a player sees from an eye: the view cone, the range, hiding walls, and parts of one thing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/devices/ViewQuery.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/rendering/MeshRenderer.h"

namespace peck {
namespace {

SceneObject* Ball(const char* name, Vector3 at, SceneObject* parent = nullptr) {
  SceneObject* o = SceneObject::Create(name, parent);
  o->transform().SetPosition(at);
  o->AddComponent<SphereCollider>()->radius = 0.2f;
  return o;
}

TEST(ViewQueryTest, ListsWhatTheEyeSeesNearestFirstAndNothingHidden) {
  World world;
  world.settings().tags.push_back("pigeon");
  world.settings().tags.push_back("player");
  SceneObject* eye = SceneObject::Create("Head");
  eye->transform().SetPosition({0, 1.6f, 0});
  Ball("Bread near", {0.5f, 1.0f, 3});
  Ball("Bread far", {0, 0.2f, 12});
  Ball("Bread behind a wall", {-3, 0.2f, 8});
  Ball("Bread to the side", {5, 1.6f, 1});    // 79 degrees off the view axis
  Ball("Bread out of range", {0, 1.6f, 60});
  Ball("Stone", {0, 1.6f, 5});                 // of no interest; hides nothing it does not cover
  SceneObject* wall = SceneObject::Create("Wall");
  wall->transform().SetPosition({-2, 1, 6});
  wall->AddComponent<BoxCollider>()->size = {4, 2, 0.2f};
  SceneObject* pigeon = SceneObject::Create("Pigeon");
  pigeon->SetTag("pigeon");
  pigeon->transform().SetPosition({2, 0, 6});
  Ball("Body", {2, 0.3f, 6}, pigeon);
  Ball("Head", {2, 0.6f, 6.2f}, pigeon);
  // What the player carries is seen but hides nothing; what sits on the eye itself is not listed.
  SceneObject* self = Ball("Bread held by the player", {0, 1.4f, 1});
  self->SetTag("player");
  Ball("Bread on the eye", {0, 1.6f, 0.3f}, eye);
  world.Frame(1.0f / 72);

  const ViewQuery::Classifier classify = [](const SceneObject& o) {
    if (o.Name().find("Bread") != std::string::npos) return 0;
    return o.CompareTag("pigeon") ? 1 : -1;
  };
  ViewQuery view;
  std::vector<VisibleObject> seen;
  view.Look(eye->transform(), classify, seen);
  std::vector<std::string> names;
  for (const VisibleObject& v : seen) names.push_back(v.object->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Bread held by the player", "Bread near", "Pigeon", "Bread far"}));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[2].kind, 1);
  EXPECT_NEAR(seen[2].point.y, 0.3f, 1e-4f) << "a thing of parts is seen at its first collider";

  // Turning the eye toward the side brings that bread into view and the others out of it.
  eye->transform().SetRotation(Quaternion::Euler(0, 80, 0));
  view.Look(eye->transform(), classify, seen);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].object->Name(), "Bread to the side");
}

// Only what is drawn or solid shows: a sign whose renderer is off or a trigger volume alone is not seen,
// a drawn thing without a collider is. A thing whose centre is hidden but whose edge shows is seen.
TEST(ViewQueryTest, SeesWhatIsDrawnOrSolidAndWhatIsOnlyPartlyHidden) {
  World world;
  SceneObject* eye = SceneObject::Create("Head");
  eye->transform().SetPosition({0, 1.6f, 0});
  auto place = [](const char* name, Vector3 at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    return o;
  };
  place("Bread sign off", {-1, 1.6f, 4})->AddComponent<MeshRenderer>()->SetEnabled(false);
  place("Bread volume", {-0.5f, 1.6f, 4})->AddComponent<SphereCollider>()->isTrigger = true;
  place("Bread drawn", {0, 1.6f, 4})->AddComponent<MeshRenderer>();
  SceneObject* wide = place("Bread half hidden", {1.5f, 1.6f, 6});
  wide->AddComponent<BoxCollider>()->size = {1.2f, 0.2f, 0.2f};
  SceneObject* post = place("Post", {0.75f, 1.6f, 3});  // on the line to the wide bread's centre only
  post->AddComponent<BoxCollider>()->size = {0.2f, 0.2f, 0.2f};
  world.Frame(1.0f / 72);

  ViewQuery view;
  std::vector<VisibleObject> seen;
  view.Look(eye->transform(), [](const SceneObject& o) { return o.Name().rfind("Bread", 0) == 0 ? 0 : -1; }, seen);
  std::vector<std::string> names;
  for (const VisibleObject& v : seen) names.push_back(v.object->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"Bread drawn", "Bread half hidden"}));
  EXPECT_TRUE(ViewQuery::Shows(*world.Find("Bread drawn")));
  EXPECT_FALSE(ViewQuery::Shows(*world.Find("Bread sign off")));
  EXPECT_FALSE(ViewQuery::Shows(*world.Find("Bread volume")));
}

}  // namespace
}  // namespace peck
