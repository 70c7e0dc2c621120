// The scene loader builds exactly what a file describes, or nothing with one located message.
#include <gtest/gtest.h>

#include "SceneTestComponents.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"

namespace peck {
namespace {

using scenetest::Counter;
using scenetest::Mover;
using scenetest::Special;

const std::string kTest = PECK_CONTENT_DIR "/test";

class SceneLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // Scene files name layers and tags, so the project settings have to be in the world before
    // anything is loaded.
    ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
    // The curve that the round-trip file refers to by name. It rises from 0 to 4 over two seconds,
    // so it reads 2 at time 1.
    AssetLibrary::Get().Add<ValueCurve>("TestRamp", ValueCurve::Linear(0, 0, 2, 4));
  }
  SceneObject& Child(SceneObject& o, std::string_view path) {
    Transform* t = o.transform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->sceneObject();
  }
  World world;
  // Built from the world, so it has to stay declared after it.
  SceneLoader loader{world, kTest};
};

TEST_F(SceneLoaderTest, RoundTripBuildsTheObjectsFieldsReferencesAndWiringTheFileDescribes) {
  SceneLoadResult result = loader.LoadFile(kTest + "/roundtrip.yaml");
  ASSERT_TRUE(result) << result.error;
  // The stored template is not counted among the roots of the result; the objects the file places
  // are, in file order.
  ASSERT_EQ(result.roots.size(), 4u);
  SceneObject& player = *result.roots[0];
  SceneObject& scoreboard = *result.roots[1];
  SceneObject& crateA = *result.roots[2];
  SceneObject& crateB = *result.roots[3];

  // Objects: names, tags, layers, flags, transforms, children.
  EXPECT_EQ(player.Name(), "Player");
  EXPECT_EQ(player.Tag(), "player");
  // The expected index comes from the world's settings, so the check holds whatever number the
  // layer has.
  EXPECT_EQ(player.Layer(), world.LayerIndex("Player"));
  EXPECT_EQ(player.transform().LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_NEAR(player.transform().LocalEulerAngles().y, 90, 1e-3);
  EXPECT_EQ(player.transform().LocalScale(), (Vector3{2, 2, 2}));
  SceneObject& beak = Child(player, "Head/Beak");
  EXPECT_EQ(beak.Layer(), world.LayerIndex("PlayerHead"));
  EXPECT_FALSE(beak.ActiveSelf());
  EXPECT_TRUE(Child(player, "Head").ActiveInHierarchy());
  // The parent stands at y = 2 with scale 2, so a local height of 1 becomes 2 + 2 · 1 = 4. The
  // parent's turn about y leaves heights alone.
  EXPECT_NEAR(beak.transform().Position().y, 2 + 2 * 1, 1e-4) << "child poses are local to the parent";

  // Fields by their registered names.
  auto* mover = player.GetComponent<Mover>();
  ASSERT_NE(mover, nullptr);
  EXPECT_FLOAT_EQ(mover->speed, 4.5f);
  EXPECT_EQ(mover->label, "hello");
  EXPECT_EQ(mover->offset, (Vector3{0.5f, 0, -1}));
  // A mask is written as a list of layer names, which must become the same bits as the layers'
  // indexes.
  EXPECT_EQ(mover->mask, LayerMask::Of({world.LayerIndex("Walls"), world.LayerIndex("Ground")}));
  EXPECT_FLOAT_EQ(mover->curve.Evaluate(0.5f), 5) << "inline keys";
  EXPECT_FLOAT_EQ(mover->namedCurve.Evaluate(1), 2) << "a curve asset by name";
  auto* disabled = player.GetComponent<Counter>();
  ASSERT_NE(disabled, nullptr);
  // Being disabled does not stop the component from receiving its fields, as the hits value shows.
  EXPECT_FALSE(disabled->Enabled());
  EXPECT_EQ(disabled->hits, 9);

  // References: by id, by {object, component}, by id for the first component of the field's type, templates.
  auto* plain = scoreboard.GetComponent<Counter>();
  auto* special = scoreboard.GetComponent<Special>();
  ASSERT_NE(special, nullptr);
  EXPECT_NE(static_cast<Counter*>(special), plain);
  EXPECT_EQ(mover->target.Get(), &Child(crateB, "Lid")) << "ids reach into placed templates";
  EXPECT_EQ(mover->counter.Get(), plain);
  EXPECT_EQ(mover->firstCounter.Get(), plain);
  EXPECT_EQ(mover->special.Get(), special);
  EXPECT_TRUE(mover->targetSetAtCreate) << "creation runs after every reference is set";
  // The prefab field holds the stored template itself, which is inactive in the hierarchy and so
  // is not part of the running scene.
  SceneObject* stored = mover->prefab.Get();
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->IsTemplate());
  EXPECT_FALSE(stored->ActiveInHierarchy());

  // The template placed twice: separate copies, internal references remapped, overrides applied.
  EXPECT_EQ(crateA.Name(), "Crate");
  EXPECT_EQ(crateB.Name(), "BigCrate");
  EXPECT_EQ(crateA.Tag(), "treat");
  EXPECT_EQ(crateB.transform().LocalPosition(), (Vector3{5, 0, 0}));
  EXPECT_EQ(crateB.transform().LocalScale(), (Vector3{2, 2, 2}));
  auto* moverA = crateA.GetComponent<Mover>();
  auto* moverB = crateB.GetComponent<Mover>();
  EXPECT_FLOAT_EQ(moverA->speed, 2);
  EXPECT_FLOAT_EQ(moverB->speed, 7);
  // Both placements come from one template whose Mover points at its own Lid. Each copy must point
  // at the Lid inside itself; without remapping, both would point at the same object.
  EXPECT_EQ(moverA->target.Get(), &Child(crateA, "Lid"));
  EXPECT_EQ(moverB->target.Get(), &Child(crateB, "Lid"));
  EXPECT_EQ(moverB->counter.Get(), Child(crateB, "Lid").GetComponent<Counter>());
  // The template's value of 1 stays in the first crate while the second overrides it with 5, so an
  // override must not leak into the template or the other copy.
  EXPECT_EQ(Child(crateA, "Lid").GetComponent<Counter>()->hits, 1);
  EXPECT_EQ(Child(crateB, "Lid").GetComponent<Counter>()->hits, 5);
  EXPECT_TRUE(Child(crateA, "Lid/Knob").ActiveSelf());
  EXPECT_FALSE(Child(crateB, "Lid/Knob").ActiveSelf());
  EXPECT_EQ(Child(crateB, "Lid/Knob").Tag(), "bread");
  EXPECT_EQ(crateB.Components().size(), 1u) << "an override changes the existing component";

  // Hooks: wired calls with constant arguments, in order.
  mover->onHit.Invoke();
  // The counter starts at 1 from the file and the wired call adds its constant argument 3.
  EXPECT_EQ(plain->hits, 1 + 3);
  EXPECT_EQ(plain->said, "ouch");
  // The same hook also switches an object off, so one Invoke runs calls on different targets.
  EXPECT_FALSE(Child(crateA, "Lid").ActiveSelf());

  // A pooled copy of the stored template works like a placement.
  SceneObject* copy = SceneObject::Instantiate(*stored);
  // The template is inactive in the hierarchy, but its copy has to come out active and with its
  // reference pointing at its own Lid.
  EXPECT_TRUE(copy->ActiveInHierarchy());
  EXPECT_EQ(copy->GetComponent<Mover>()->target.Get(), &Child(*copy, "Lid"));
}

struct BadFile {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters, digits or underscores.
  const char* what;
  const char* text;
  // Where the column or path is not pinned down here, this holds just the file and line, and the
  // path may stand in the message instead.
  const char* location;  // "file:line:" and the element path
  const char* message;
};

class BadSceneFileTest : public SceneLoaderTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadSceneFileTest, FailsAsAWholeWithOneLocatedMessageAndTheRunningSceneStays) {
  // A good scene is loaded first so that there is something a failed load could damage.
  SceneLoadResult running = loader.LoadText("objects:\n  - name: Running\n", "running.yaml");
  ASSERT_TRUE(running) << running.error;
  const std::vector<SceneObject*> before = world.Roots();

  const BadFile& bad = GetParam();
  SceneLoadResult result = loader.LoadText(bad.text, "bad.yaml");
  EXPECT_FALSE(result);
  // A failed load hands out no objects, even if some entries ahead of the fault were valid.
  EXPECT_TRUE(result.roots.empty());
  EXPECT_NE(result.error.find(bad.location), std::string::npos) << result.error;
  EXPECT_NE(result.error.find(bad.message), std::string::npos) << result.error;
  EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one line";
  // Only the running scene and stored templates remain.
  std::vector<SceneObject*> after;
  // Templates read during a load may stay stored in the world as roots, so they are left out
  // before the comparison.
  for (SceneObject* r : world.Roots())
    if (!r->IsTemplate()) after.push_back(r);
  // Compares the pointers and their order, so a scene that had been rebuilt with equal contents
  // would not pass.
  EXPECT_EQ(after, before);
  EXPECT_TRUE(before.front()->ActiveInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneFileTest,
    ::testing::Values(
        BadFile{"MalformedText", "objects:\n  - name: A\n  - name: [unclosed\n", "bad.yaml:4:", "malformed YAML"},
        BadFile{"UnknownComponent", "objects:\n  - name: A\n    components:\n      SceneTestMovr: {speed: 1}\n",
                "bad.yaml:4:22: A/SceneTestMovr:", "unknown component \"SceneTestMovr\" (did you mean \"SceneTestMover\"?)"},
        BadFile{"UnknownField", "objects:\n  - name: A\n    components:\n      SceneTestMover:\n        sped: 1\n",
                "bad.yaml:5:15: A/SceneTestMover:", "unknown field \"sped\" of SceneTestMover (did you mean \"speed\"?)"},
        BadFile{"WrongValueType", "objects:\n  - name: A\n    components:\n      SceneTestMover: {speed: fast}\n",
                "bad.yaml:4:31: A/SceneTestMover.speed:", "expected a number, found \"fast\""},
        BadFile{"WrongValueShape", "objects:\n  - name: A\n    components:\n      SceneTestMover: {offset: [1, 2]}\n",
                "bad.yaml:4:", "A/SceneTestMover.offset: expected [x, y, z]"},
        BadFile{"MissingReference",
                "objects:\n  - name: A\n    components:\n      SceneTestMover:\n        target: nobody\n",
                "bad.yaml:5:17: A/SceneTestMover.target:", "missing reference: no object with id \"nobody\""},
        BadFile{"ReferenceOfTheWrongComponent",
                "objects:\n  - name: A\n    components:\n      SceneTestMover:\n        special: {object: A, component: SceneTestCounter}\n",
                "bad.yaml:5:", "a SceneTestCounter is not a SceneTestSpecial"},
        BadFile{"DuplicateId", "objects:\n  - name: A\n    id: same\n  - name: B\n    id: same\n",
                "bad.yaml:5:9: B:", "duplicate id \"same\" (first used at line 3)"},
        BadFile{"UnknownLayerInAMask", "objects:\n  - name: A\n    components:\n      SceneTestMover: {mask: [Walls, Wals]}\n",
                "bad.yaml:4:", "unknown layer \"Wals\""},
        BadFile{"TemplateCycle", "objects:\n  - template: CycleA\n", "CycleB.yaml:5:19: CycleB/Holder/CycleA:",
                "template cycle: CycleA -> CycleB -> CycleA"},
        BadFile{"UnknownTemplate", "objects:\n  - template: Crat\n", "bad.yaml:2:15: Crat:", "unknown template \"Crat\""},
        BadFile{"UnsortedCurveKeys", "objects:\n  - name: A\n    components:\n      SceneTestMover:\n        curve: [[0, 0], [2, 1], [1, 3]]\n",
                "bad.yaml:5:33: A/SceneTestMover.curve[2]:", "key times must increase"},
        BadFile{"CurveKeyOfWrongArity", "objects:\n  - name: A\n    components:\n      SceneTestMover:\n        curve: [[0, 0, 1]]\n",
                "bad.yaml:5:17: A/SceneTestMover.curve[0]:", "a key is [time, value] or [time, value, inTangent, outTangent]"},
        BadFile{"CurveKeyNotANumber", "objects:\n  - name: A\n    components:\n      SceneTestMover:\n        curve: [[0, zero]]\n",
                "bad.yaml:5:21: A/SceneTestMover.curve[0]:", "expected a number, found \"zero\""}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.what); });

// Names need not be unique among siblings. The first text loads with two objects called Bread; the
// second adds a target without an id, which matches both by path, and the loader refuses to pick
// one.
TEST_F(SceneLoaderTest, SiblingsWithTheSameNameAreFineUntilSomethingRefersToTheirPath) {
  EXPECT_TRUE(loader.LoadText("objects:\n  - name: Bread\n  - name: Bread\n", "twins.yaml"));
  SceneLoadResult result = loader.LoadText(
      "objects:\n  - name: Bread\n  - name: Bread\n  - name: Eater\n    components:\n      SceneTestMover: {target: Bread}\n",
      "twins.yaml");
  EXPECT_NE(result.error.find("ambiguous reference"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace peck
