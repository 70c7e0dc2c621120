// Moments, activation, template copies, destruction and references of the engine core.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Registry.h"
#include "platform/World.h"

namespace peck {
namespace {

// Shared by all recorders because tests check the order of moments across objects. It outlives the
// worlds made inside the tests, and tests clear it to drop the moments of their setup.
std::vector<std::string> journal;

/// Writes every moment it receives to the journal as "<object>.<moment>".
class Recorder : public Component {
 public:
  // The two references and the number are there for the template copy test: a reference to an
  // object, a reference to a component, and plain data.
  Ref<SceneObject> other;
  Ref<Recorder> peer;
  int value = 0;
  void OnCreate() override { Note("create"); }
  void OnActivate() override { Note("activate"); }
  void OnDeactivate() override { Note("deactivate"); }
  void OnFirstFrame() override { Note("first"); }
  void OnFrame() override { Note("frame"); }
  void OnAfterFrame() override { Note("after"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  // Uses the object's name and not the type's, so two objects with the same name cannot be told
  // apart in the journal.
  void Note(const char* moment) { journal.push_back(sceneObject().Name() + "." + moment); }
};

PECK_COMPONENT(Recorder) {
  type.Field("other", &Recorder::other).Field("peer", &Recorder::peer).Field("value", &Recorder::value);
}

using Journal = std::vector<std::string>;

class SceneObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
  World world;
};

// Create and activate arrive during AddComponent itself. The first-frame moment waits for the next
// frame, comes before that frame's own call, and is not repeated in the second frame.
TEST_F(SceneObjectTest, AddingToAnActiveObjectCreatesAndActivatesAtOnceAndStartsNextFrame) {
  SceneObject* a = SceneObject::Create("a");
  a->AddComponent<Recorder>();
  EXPECT_EQ(journal, (Journal{"a.create", "a.activate"}));
  journal.clear();
  world.Frame(0.1f);
  world.Frame(0.1f);
  EXPECT_EQ(journal, (Journal{"a.first", "a.frame", "a.after", "a.frame", "a.after"}));
}

// Once construction ends, each object gets create and activate together before the next object's
// turn, parents before children. The object switched off gets neither.
TEST_F(SceneObjectTest, ConstructionDefersEveryMomentUntilTheTreeIsComplete) {
  world.BeginConstruction();
  SceneObject* root = SceneObject::Create("root");
  root->AddComponent<Recorder>();
  SceneObject* child = SceneObject::Create("child", root);
  child->AddComponent<Recorder>();
  SceneObject* off = SceneObject::Create("off", root);
  off->SetActive(false);
  off->AddComponent<Recorder>();
  EXPECT_TRUE(journal.empty());
  world.EndConstruction();
  EXPECT_EQ(journal, (Journal{"root.create", "root.activate", "child.create", "child.activate"}));
  journal.clear();
  off->SetActive(true);  // creation waits for the first activation
  EXPECT_EQ(journal, (Journal{"off.create", "off.activate"}));
}

TEST_F(SceneObjectTest, ActivationTogglesFollowTheHierarchy) {
  SceneObject* parent = SceneObject::Create("p");
  SceneObject* child = SceneObject::Create("c", parent);
  parent->AddComponent<Recorder>();
  child->AddComponent<Recorder>();
  world.Frame(0.1f);
  journal.clear();

  struct Step {
    SceneObject* object;
    bool active;
    Journal expected;
  };
  // The steps run in order and each starts from the state the last one left. After the second step
  // the child is off by itself, so switching the parent back on activates only the parent, and the
  // child needs its own step.
  const std::vector<Step> steps = {
      {parent, false, {"p.deactivate", "c.deactivate"}},
      {child, false, {}},  // already inactive in the hierarchy
      {parent, true, {"p.activate"}},
      {child, true, {"c.activate"}},
      {child, true, {}},  // no change
  };
  for (const Step& s : steps) {
    journal.clear();
    s.object->SetActive(s.active);
    EXPECT_EQ(journal, s.expected) << s.object->Name() << " -> " << s.active;
  }
  EXPECT_TRUE(child->ActiveInHierarchy());
}

TEST_F(SceneObjectTest, EnableTogglesCallActivationButNotCreationAgain) {
  SceneObject* a = SceneObject::Create("a");
  auto* r = a->AddComponent<Recorder>();
  world.Frame(0.1f);
  journal.clear();
  // One deactivate and one activate are expected from three calls, because enabling what is
  // already enabled does nothing. The frame in between leaves no entry either.
  r->SetEnabled(false);
  world.Frame(0.1f);  // a disabled component gets no per-frame calls
  r->SetEnabled(true);
  r->SetEnabled(true);
  EXPECT_EQ(journal, (Journal{"a.deactivate", "a.activate"}));
}

TEST_F(SceneObjectTest, FirstFrameWaitsUntilTheComponentRunsOnce) {
  SceneObject* a = SceneObject::Create("a");
  auto* r = a->AddComponent<Recorder>();
  // Disabled before any frame has run, so the first-frame moment is still owed. It must come after
  // the later activation and just ahead of the first frame call.
  r->SetEnabled(false);
  world.Frame(0.1f);
  journal.clear();
  r->SetEnabled(true);
  world.Frame(0.1f);
  EXPECT_EQ(journal, (Journal{"a.activate", "a.first", "a.frame", "a.after"}));
}

// Destroy only queues. The frame still runs in full for both objects, then the whole tree is
// deactivated, and after that the whole tree is destroyed, parent first in each pass.
TEST_F(SceneObjectTest, DestructionIsDeferredToTheEndOfTheFrame) {
  SceneObject* parent = SceneObject::Create("p");
  SceneObject* child = SceneObject::Create("c", parent);
  parent->AddComponent<Recorder>();
  child->AddComponent<Recorder>();
  world.Frame(0.1f);
  // References are used for the checks after the frame because the raw pointers then refer to
  // freed objects.
  Ref<SceneObject> parentRef = parent;
  Ref<SceneObject> childRef = child;
  journal.clear();
  SceneObject::Destroy(parent);
  EXPECT_TRUE(parentRef) << "still there until the frame ends";
  world.Frame(0.1f);
  EXPECT_EQ(journal, (Journal{"p.frame", "c.frame", "p.after", "c.after", "p.deactivate", "c.deactivate",
                              "p.destroy", "c.destroy"}));
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(parentRef.Get(), nullptr);
}

// Counts its attach and detach moments, which come whether or not the component ever runs.
class Counted : public Component {
 public:
  // Static, so it counts across all instances and keeps its value between tests. A test that reads
  // it has to reset it first.
  static inline int attached = 0;
  void OnAttach() override { ++attached; }
  void OnDetach() override { --attached; }
};

PECK_COMPONENT(Counted) {}

// The count goes 2 for the two objects, 3 with the copy, 1 after two are destroyed, and 0 at the
// end. Neither the switched-off object nor its copy is ever activated, so a detach tied to
// deactivation would leave the count too high.
TEST_F(SceneObjectTest, AttachAndDetachComeForComponentsThatNeverRun) {
  Counted::attached = 0;
  SceneObject* off = SceneObject::Create("off");
  off->SetActive(false);
  off->AddComponent<Counted>();
  SceneObject* on = SceneObject::Create("on");
  on->AddComponent<Counted>();
  EXPECT_EQ(Counted::attached, 2);
  world.MarkTemplate(*off);
  SceneObject* copy = SceneObject::Instantiate(*off);  // a copy made switched off, as pools make them
  EXPECT_EQ(Counted::attached, 3);
  SceneObject::Destroy(off);
  // Destroys the component alone, and its object stays. Detach has to come on this path as well as
  // when a whole object goes.
  SceneObject::Destroy(on->GetComponent<Counted>());
  world.Frame(0.1f);
  EXPECT_EQ(Counted::attached, 1);
  SceneObject::Destroy(copy);
  world.Frame(0.1f);
  EXPECT_EQ(Counted::attached, 0);
}

// Both ids carry the same index, so the index alone does not identify an object. The old reference
// has to notice that the slot has changed hands.
TEST_F(SceneObjectTest, AFreedSlotReusedByANewObjectDoesNotReviveOldReferences) {
  SceneObject* a = SceneObject::Create("a");
  Ref<SceneObject> old = a;
  SceneObject::Destroy(a);
  world.Frame(0.1f);
  SceneObject* b = SceneObject::Create("b");
  EXPECT_EQ(b->Id().index, old.Id().index) << "the slot is reused";
  EXPECT_FALSE(old);
}

// What is queued for destruction may be queued again, or freed by a scene swap before the frame ends: the
// end of the frame must then pass over it, never reach the freed component.
TEST_F(SceneObjectTest, AQueuedComponentDestroyedAgainOrFreedFirstEndsOnce) {
  struct Case {
    const char* name;
    void (*act)(World&, SceneObject&, Component&);
  };
  const Case cases[] = {
      {"destroyed twice in a frame",
       [](World&, SceneObject&, Component& c) {
         SceneObject::Destroy(&c);
         SceneObject::Destroy(&c);
       }},
      {"its object freed by a scene swap",
       [](World& w, SceneObject&, Component& c) {
         SceneObject::Destroy(&c);
         w.DestroySceneObjects();
       }},
      {"its object freed at once",
       [](World& w, SceneObject& o, Component& c) {
         SceneObject::Destroy(&c);
         w.DestroyImmediate(o);
       }},
      {"its object destroyed in the same frame",
       [](World&, SceneObject& o, Component& c) {
         SceneObject::Destroy(&c);
         SceneObject::Destroy(&o);
         SceneObject::Destroy(&c);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    World w;
    journal.clear();
    SceneObject* a = SceneObject::Create("a");
    auto* r = a->AddComponent<Recorder>();
    w.Frame(0.1f);
    journal.clear();
    k.act(w, *a, *r);
    // The queue is worked off at the end of this frame. The second frame is there to catch a
    // destroy moment that comes late or comes twice.
    w.Frame(0.1f);
    w.Frame(0.1f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "a.destroy"), 1);
  }
}

TEST_F(SceneObjectTest, AnObjectQueuedForDestructionAndFreedFirstSparesTheSlotsNextOccupant) {
  SceneObject* a = SceneObject::Create("a");
  SceneObject::Destroy(a);
  // This frees the object at once while its entry is still queued. The new object is then created
  // before the frame end that works the queue off.
  world.DestroySceneObjects();
  SceneObject* b = SceneObject::Create("b");
  Ref<SceneObject> next = b;
  world.Frame(0.1f);
  EXPECT_TRUE(next) << "the queued destruction was for the old occupant";
}

// The roots start as a, b, c, d. Moving b under a and destroying c leaves a, d. Taken off again, b
// joins at the end, giving a, d, b, and removing a leaves d, b.
TEST_F(SceneObjectTest, RootsKeepTheirOrderAcrossReparentingAndDestruction) {
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  SceneObject* c = SceneObject::Create("c");
  SceneObject* d = SceneObject::Create("d");
  b->transform().SetParent(&a->transform());
  SceneObject::Destroy(c);
  world.Frame(0.1f);
  EXPECT_EQ(world.Roots(), (std::vector<SceneObject*>{a, d}));
  b->transform().SetParent(nullptr);
  world.DestroyImmediate(*a);
  EXPECT_EQ(world.Roots(), (std::vector<SceneObject*>{d, b}));
}

// An object taken off its parent and put back over and over (a rig unparented each step) without anyone
// reading the roots in between: the list closes its holes as it fills, and every root removed afterwards
// is the right one.
TEST_F(SceneObjectTest, RootsTakenOffAndPutBackManyTimesStayInOrder) {
  SceneObject* a = SceneObject::Create("a");
  SceneObject* rig = SceneObject::Create("rig", a);
  SceneObject* b = SceneObject::Create("b");
  for (int i = 0; i < 10000; ++i) {
    rig->transform().SetParent(nullptr);
    rig->transform().SetParent(&a->transform());
  }
  // Now the roots are a, b, rig, as the last one joined at the end. Adding c and moving b away
  // gives a, rig, c, and moving rig under c leaves a, c.
  rig->transform().SetParent(nullptr);
  SceneObject* c = SceneObject::Create("c");
  b->transform().SetParent(&a->transform());
  EXPECT_EQ(world.Roots(), (std::vector<SceneObject*>{a, rig, c}));
  rig->transform().SetParent(&c->transform());
  EXPECT_EQ(world.Roots(), (std::vector<SceneObject*>{a, c}));
}

/// A Recorder whose type runs its frame calls before every type of order 0.
class EarlyRecorder : public Recorder {};
// Takes over the Recorder registration and changes only the frame order: -5 sorts ahead of the
// default 0.
PECK_COMPONENT(EarlyRecorder) { type.Base<Recorder>().FrameOrder(-5); }

TEST_F(SceneObjectTest, LowerFrameOrdersRunFirstAndEqualOrdersInCreationOrder) {
  SceneObject* a = SceneObject::Create("a");
  a->AddComponent<Recorder>();
  SceneObject* b = SceneObject::Create("b");
  b->AddComponent<Recorder>();
  // Created last but expected first, so the order number has to win over creation order.
  SceneObject* early = SceneObject::Create("early");
  early->AddComponent<EarlyRecorder>();
  world.Frame(0.1f);
  journal.clear();
  SceneObject::Destroy(a);  // a removal in the middle keeps the rest in order
  world.Frame(0.1f);
  // The new component's first-frame moment falls into the next frame, so that frame is cleared as
  // well and the last one shows only frame and after calls.
  journal.clear();
  SceneObject::Create("c")->AddComponent<Recorder>();
  world.Frame(0.1f);
  journal.clear();
  world.Frame(0.1f);
  EXPECT_EQ(journal, (Journal{"early.frame", "b.frame", "c.frame", "early.after", "b.after", "c.after"}));
}

TEST_F(SceneObjectTest, TemplateCopyRemapsReferencesInsideTheTreeOnly) {
  SceneObject* outside = SceneObject::Create("outside");
  SceneObject* tmpl = SceneObject::Create("tmpl");
  SceneObject* part = SceneObject::Create("part", tmpl);
  auto* rootRec = tmpl->AddComponent<Recorder>();
  auto* partRec = part->AddComponent<Recorder>();
  // Three kinds of link to follow: to a child object, to a component on that child, and further
  // down from the child to an object outside the tree.
  rootRec->other = part;
  rootRec->peer = partRec;
  rootRec->value = 7;
  partRec->other = outside;
  part->transform().SetLocalPosition({1, 2, 3});
  world.MarkTemplate(*tmpl);
  EXPECT_FALSE(tmpl->ActiveInHierarchy());
  // Drops the moments of building the template and switching it off, so what follows comes from
  // the copy alone.
  journal.clear();

  SceneObject* copy = SceneObject::Instantiate(*tmpl);
  // The copy has the template's names, so these entries read the same as the template's would.
  EXPECT_EQ(journal, (Journal{"tmpl.create", "tmpl.activate", "part.create", "part.activate"}));
  auto* copyRec = copy->GetComponent<Recorder>();
  // Reached through the copy's own transform, because finding it by name could return the
  // template's part.
  SceneObject* copyPart = &copy->transform().GetChild(0)->sceneObject();
  EXPECT_EQ(copyRec->value, 7);
  EXPECT_EQ(copyRec->other.Get(), copyPart);
  EXPECT_EQ(copyRec->peer.Get(), copyPart->GetComponent<Recorder>());
  EXPECT_EQ(copyPart->GetComponent<Recorder>()->other.Get(), outside) << "outside references stay";
  EXPECT_EQ(copyPart->transform().LocalPosition(), (Vector3{1, 2, 3}));
  EXPECT_TRUE(copy->ActiveInHierarchy());
  EXPECT_FALSE(copy->IsTemplate());
}

// Being persistent covers the children too: keepChild was not marked itself and still survives.
// Templates stay without being marked persistent.
TEST_F(SceneObjectTest, SceneUnloadKeepsPersistentObjectsAndTemplates) {
  SceneObject* keep = SceneObject::Create("keep");
  keep->MarkPersistent();
  SceneObject* child = SceneObject::Create("keepChild", keep);
  SceneObject* gone = SceneObject::Create("gone");
  SceneObject* tmpl = SceneObject::Create("tmpl");
  world.MarkTemplate(*tmpl);
  Ref<SceneObject> k = keep, c = child, g = gone, t = tmpl;
  world.DestroySceneObjects();
  EXPECT_TRUE(k);
  EXPECT_TRUE(c);
  EXPECT_FALSE(g);
  EXPECT_TRUE(t);
}

// The registered instance is not cleared by the test. Once the component is gone, the lookup gives
// null and not a stale pointer.
TEST_F(SceneObjectTest, SingletonsReadAsMissingOnceDestroyed) {
  SceneObject* a = SceneObject::Create("a");
  auto* r = a->AddComponent<Recorder>();
  SetInstanceOf(r);
  EXPECT_EQ(InstanceOf<Recorder>(), r);
  SceneObject::Destroy(a);
  world.Frame(0.1f);
  EXPECT_EQ(InstanceOf<Recorder>(), nullptr);
}

TEST(WorldTest, EveryWorldStartsWithFreshSingletons) {
  {
    World first;
    SetInstanceOf(SceneObject::Create("a")->AddComponent<Recorder>());
    EXPECT_NE(InstanceOf<Recorder>(), nullptr);
  }
  World second;
  EXPECT_EQ(InstanceOf<Recorder>(), nullptr);
}

// The first frame holds 0.1 / 0.02 = 5 physics steps. At scale 0.5 the frame is 0.05 s, which
// gives 2 steps, so fixed time rises by 0.04 to 0.14 and 0.01 s is left over. Scaled time ends at
// 0.1 + 0.05 = 0.15, while real time counts all three frames as 0.3.
TEST(WorldTest, TimeScaleScalesFrameTimeAndPhysicsSteps) {
  World world;
  world.time().fixedDeltaTime = 0.02f;
  world.Frame(0.1f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
  // Compared with a tolerance because the sums are built from float steps that have no exact
  // binary form.
  EXPECT_NEAR(world.time().fixedTime, 0.1, 1e-6);
  Time::SetTimeScale(0.5f);
  world.Frame(0.1f);
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.05f);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
  EXPECT_NEAR(world.time().fixedTime, 0.14, 1e-6);
  Time::SetTimeScale(0);
  world.Frame(0.1f);
  EXPECT_NEAR(world.time().fixedTime, 0.14, 1e-6) << "no physics steps at time scale 0";
  EXPECT_NEAR(Time::TimeSinceStart(), 0.15, 1e-6);
  EXPECT_NEAR(Time::RealTimeSinceStart(), 0.3, 1e-6);
  EXPECT_EQ(Time::FrameCount(), 3);
}

TEST(RandomTest, RangesKeepTheirBoundsAndSeedsRepeat) {
  RandomGenerator a(42), b(42);
  bool sawMin = false;
  for (int i = 0; i < 2000; ++i) {
    const int x = a.Range(3, 6);
    EXPECT_EQ(x, b.Range(3, 6));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 6) << "the upper bound of an integer range is excluded";
    sawMin |= x == 3;
    const float f = a.Range(1.0f, 2.0f);
    // Draws and discards the same float, so both generators stay at the same point in their
    // sequences. Without it, the integers compared in the next round would come from different
    // draws.
    b.Range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
  }
  EXPECT_TRUE(sawMin);
  // With equal bounds there is no value below the upper one, and the call returns the bound
  // itself.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_LE(a.InsideUnitCircle().Magnitude(), 1.0f);
}

}  // namespace
}  // namespace peck

namespace peck {
namespace {

// A destruction call that hangs another object under one being torn down (as an effect's end hook may,
// when a world closes) is refused, so that nothing is left pointing at freed memory.
struct Regrafter : Component {
  Ref<SceneObject> graft;
  void OnDestroy() override {
    // The object may already be gone when a whole world closes, so the reference is checked before
    // it is used.
    if (SceneObject* g = graft.Get()) g->transform().SetParent(&transform());
  }
};

TEST(WorldTeardownTest, ADestructionCallCannotHangObjectsUnderTheDyingTree) {
  for (bool graftFirst : {false, true}) {
    // Held by pointer so the test can choose the moment of tear-down and run it inside the loop.
    auto world = std::make_unique<World>();
    SceneObject* other = nullptr;
    // Other is created before Dying in one pass and after it in the other, so the refusal is tried
    // with the roots in both orders.
    if (graftFirst) other = SceneObject::Create("Other");
    SceneObject* dying = SceneObject::Create("Dying");
    if (!graftFirst) other = SceneObject::Create("Other");
    dying->AddComponent<Regrafter>()->graft = other;
    SceneObject::Destroy(dying);
    world->Frame(0.1f);
    // The graft was attempted while Dying was being destroyed at the end of the frame. Had it been
    // accepted, the parent would now be an object that no longer exists.
    EXPECT_EQ(other->transform().Parent(), nullptr);
    // The same during a world's tear-down, whichever root goes first.
    SceneObject* again = SceneObject::Create("Again");
    again->AddComponent<Regrafter>()->graft = other;
    world.reset();  // under the address checker, a graft would read freed memory here
  }
}

}  // namespace
}  // namespace peck
