// World transforms under rotated and scaled parents, re-parenting, and hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace peck {
namespace {

// Builds small object trees inside a World, changes transforms and checks how world values,
// versions and watchers respond, also when the change was made on an ancestor. Objects are created
// without naming a world, so each test declares its World first. The hook test wires a Hook by
// name to operations of Target, which write into the shared list `calls`, and then compares that
// list in order. The list outlives a test, so it is cleared before use.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(TransformTest, WorldValuesUnderRotatedAndScaledParents) {
  World world;
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetLocalPosition({10, 0, 0});
  parent->transform().SetLocalRotation(Quaternion::Euler(0, 90, 0));  // forward turns to +x
  parent->transform().SetLocalScale({2, 2, 2});
  SceneObject* child = SceneObject::Create("child", parent);
  child->transform().SetLocalPosition({0, 0, 1});
  // Scale comes first, then rotation, then the parent's position: (0,0,1) doubles to (0,0,2),
  // turns to (2,0,0), and adding (10,0,0) gives (12,0,0).
  ExpectNear(child->transform().Position(), {12, 0, 0}, "child position");
  ExpectNear(child->transform().Forward(), {1, 0, 0}, "child forward");
  ExpectNear(child->transform().LossyScale(), {2, 2, 2}, "child scale");

  // Non-uniform scale on a grandparent applies along its own axes.
  SceneObject* grand = SceneObject::Create("grand");
  grand->transform().SetLocalScale({1, 3, 1});
  // Passing false keeps the parent's local values, so the new scale comes on top of them instead
  // of being cancelled out. The expected y of 6 below depends on this.
  parent->transform().SetParent(&grand->transform(), false);
  ExpectNear(child->transform().Position(), {12, 0, 0}, "y scale does not move a point at y 0");
  child->transform().SetLocalPosition({0, 1, 0});
  // (0,1,0) becomes y 2 under the parent, the turn about y leaves it alone, the offset gives
  // (10,2,0), and the grandparent's scale makes it (10,6,0).
  ExpectNear(child->transform().Position(), {10, 6, 0}, "y scale of 3 on top of 2");

  // Setting a world position goes through the inverse of the parents.
  child->transform().SetPosition({0, 0, 0});
  ExpectNear(child->transform().Position(), {0, 0, 0}, "world position written back");
  // Backwards through the parents: the origin minus (10,0,0) is (-10,0,0), undoing the turn gives
  // (0,0,-10), and dividing by the scale of 2 gives (0,0,-5).
  ExpectNear(child->transform().LocalPosition(), {0, 0, -5}, "local position behind the parent");
}

TEST(TransformTest, ReparentingKeepsTheWorldPose) {
  World world;
  SceneObject* a = SceneObject::Create("a");
  a->transform().SetPositionAndRotation({1, 2, 3}, Quaternion::Euler(0, 45, 0));
  SceneObject* b = SceneObject::Create("b");
  b->transform().SetPositionAndRotation({-4, 0, 2}, Quaternion::Euler(10, -30, 5));
  b->transform().SetLocalScale({2, 2, 2});
  // Both values are copied before the parent changes, so they still hold the old pose when
  // compared.
  const Vector3 pos = a->transform().Position();
  const Quaternion rot = a->transform().Rotation();
  a->transform().SetParent(&b->transform());
  ExpectNear(a->transform().Position(), pos, "position kept");
  // Compares the angle between the rotations instead of their components, because a quaternion and
  // its negative describe the same rotation.
  EXPECT_LT(Quaternion::Angle(a->transform().Rotation(), rot), 0.01f);
  // World scale stays 1 under a parent scaled by 2, so the local scale has to become 0.5.
  ExpectNear(a->transform().LossyScale(), {1, 1, 1}, "scale kept");
  // A parented object leaves the root list, so just b remains until a is detached again.
  EXPECT_EQ(world.Roots().size(), 1u);
  a->transform().SetParent(nullptr);
  ExpectNear(a->transform().Position(), pos, "position kept on leaving");
  EXPECT_EQ(world.Roots().size(), 2u);
}

TEST(TransformTest, VersionGrowsWhenAnAncestorMoves) {
  World world;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b", a);
  const auto before = b->transform().Version();
  a->transform().SetPosition({1, 0, 0});
  // Nothing was set on b itself; its version has to take in a's change. The test asks for growth
  // and not for a certain step.
  EXPECT_GT(b->transform().Version(), before);
}

// A watcher hears every change of its transform's placement, including an ancestor's move, a new parent and
// a layer change, and nothing of a sibling's move or of a transform it no longer watches.
TEST(TransformTest, WatcherHearsOwnAncestorsAndLayerChanges) {
  // Keeps the tags and not just a count, so each case can check both how often it was called and
  // with which tag. It is declared before the World and so destroyed after it, which keeps the
  // registered pointer valid throughout.
  struct Recorder final : TransformWatcher {
    std::vector<std::uint32_t> heard;
    void OnPlacementChanged(std::uint32_t tag) override { heard.push_back(tag); }
  } recorder;
  World world;
  SceneObject* root = SceneObject::Create("root");
  SceneObject* child = SceneObject::Create("child", root);
  SceneObject* sibling = SceneObject::Create("sibling", root);
  SceneObject* elsewhere = SceneObject::Create("elsewhere");
  child->transform().SetWatcher(&recorder, 7);
  EXPECT_EQ(child->transform().Watcher(), &recorder);
  EXPECT_EQ(child->transform().WatchTag(), 7u);

  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below can't capture and get the four objects as
    // arguments.
    void (*change)(SceneObject* root, SceneObject* child, SceneObject* sibling, SceneObject* elsewhere);
    std::size_t heard;
  };
  // The cases run in order on the same objects and build on each other: "the same layer again"
  // needs the layer 5 set just before, and "old parent's move" needs the child already moved to
  // `elsewhere`. Reordering them changes the expected counts.
  const Case cases[] = {
      {"own move", [](SceneObject*, SceneObject* c, SceneObject*, SceneObject*) { c->transform().SetLocalPosition({1, 0, 0}); }, 1},
      {"ancestor's turn", [](SceneObject* r, SceneObject*, SceneObject*, SceneObject*) { r->transform().Rotate({0, 90, 0}); }, 1},
      {"sibling's move", [](SceneObject*, SceneObject*, SceneObject* s, SceneObject*) { s->transform().SetPosition({0, 3, 0}); }, 0},
      {"layer", [](SceneObject*, SceneObject* c, SceneObject*, SceneObject*) { c->SetLayer(5); }, 1},
      {"the same layer again", [](SceneObject*, SceneObject* c, SceneObject*, SceneObject*) { c->SetLayer(5); }, 0},
      {"ancestor's layer", [](SceneObject* r, SceneObject*, SceneObject*, SceneObject*) { r->SetLayer(2); }, 0},
      {"new parent", [](SceneObject*, SceneObject* c, SceneObject*, SceneObject* e) { c->transform().SetParent(&e->transform()); }, 1},
      {"new parent's scale", [](SceneObject*, SceneObject*, SceneObject*, SceneObject* e) { e->transform().SetLocalScale({2, 2, 2}); }, 1},
      {"old parent's move", [](SceneObject* r, SceneObject*, SceneObject*, SceneObject*) { r->transform().SetPosition({9, 0, 0}); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so the count covers one change and not the sum so far.
    recorder.heard.clear();
    c.change(root, child, sibling, elsewhere);
    EXPECT_EQ(recorder.heard.size(), c.heard);
    for (std::uint32_t tag : recorder.heard) EXPECT_EQ(tag, 7u);
  }
  child->transform().SetWatcher(nullptr, 0);
  recorder.heard.clear();
  // The child's own move, which counted as 1 while watched, must now leave the list empty.
  child->transform().SetPosition({4, 4, 4});
  EXPECT_TRUE(recorder.heard.empty());
}

std::vector<std::string> calls;

// Each operation records the object's name, its own name and its argument, so one list shows
// target, order and value together.
class Target : public Component {
 public:
  void Ping() { calls.push_back(sceneObject().Name() + ".Ping"); }
  void Count(int n) { calls.push_back(sceneObject().Name() + ".Count " + std::to_string(n)); }
  void Say(std::string s) { calls.push_back(sceneObject().Name() + ".Say " + s); }
  void Scale(float f) { calls.push_back(sceneObject().Name() + ".Scale " + std::to_string(f)); }
};
// Hooks find operations by these strings. A name that isn't listed here, such as "Nope", makes
// AddCall return false.
PECK_COMPONENT(Target) {
  type.Operation("Ping", &Target::Ping)
      .Operation("Count", &Target::Count)
      .Operation("Say", &Target::Say)
      .Operation("Scale", &Target::Scale);
}

TEST(HookTest, RunsInWiringOrderWithConstantArgumentsAndSkipsMissingTargets) {
  World world;
  calls.clear();
  SceneObject* a = SceneObject::Create("a");
  a->AddComponent<Target>();
  SceneObject* b = SceneObject::Create("b");
  b->AddComponent<Target>();
  SceneObject* gone = SceneObject::Create("gone");
  gone->AddComponent<Target>();
  SceneObject* bare = SceneObject::Create("bare");  // has no Target

  Hook hook;
  ASSERT_TRUE(hook.AddCall(b, "Target", "Count", HookArgument::Int(3)));
  ASSERT_TRUE(hook.AddCall(gone, "Target", "Ping"));
  ASSERT_TRUE(hook.AddCall(a, "Target", "Say", HookArgument::String("hi")));
  // Wiring succeeds although the object lacks the component, because the name and arguments fit
  // the type. The missing target matters at Invoke, which passes over the call.
  ASSERT_TRUE(hook.AddCall(bare, "Target", "Ping"));
  ASSERT_TRUE(hook.AddCall(a, "Target", "Scale", HookArgument::Int(2)));  // ints widen to floats
  ASSERT_TRUE(hook.AddCall(b, "SceneObject", "SetActive", HookArgument::Bool(false)));
  // Unknown operation, wrong argument kind and unknown component are each refused while wiring, so
  // they never reach Invoke.
  EXPECT_FALSE(hook.AddCall(a, "Target", "Nope"));
  EXPECT_FALSE(hook.AddCall(a, "Target", "Count", HookArgument::String("x")));
  EXPECT_FALSE(hook.AddCall(a, "Missing", "Ping"));
  // Destroyed after its call was wired, so the hook still holds a call whose target no longer
  // exists.
  SceneObject::Destroy(gone);
  world.Frame(0.1f);

  hook.Invoke();
  // Of six accepted calls, those on `gone` and `bare` are skipped and SetActive writes no entry,
  // which leaves three. The float reads 2.000000 because std::to_string prints six decimals.
  EXPECT_EQ(calls, (std::vector<std::string>{"b.Count 3", "a.Say hi", "a.Scale 2.000000"}));
  EXPECT_FALSE(b->ActiveSelf());
}

}  // namespace
}  // namespace peck
