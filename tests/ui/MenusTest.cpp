// The title's calibration bread and start button, the level pads and the bonus pad of the level selection,
// and the peck hint.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/BillboardOnce.h"
#include "flow/LevelSelectionManager.h"
#include "flow/SaveManager.h"
#include "flow/TitleManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/rendering/Material.h"
#include "platform/assets/Assets.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "ui/HudFixture.h"
#include "ui/PeckHint.h"
#include "ui/UI_CalibrationBread.h"
#include "ui/UI_ExtraLevelSelector.h"
#include "ui/UI_LevelSelector.h"
#include "ui/UI_TitleStart.h"

namespace peck {
namespace {

using namespace peck::testing;
using Modes = PlayerManager::GameModes;

// Drives the title, level selection and hint components through their public calls, mostly on
// small hand-built objects, and twice on the real level selection scene. The base fixture supplies
// the world, the player hub and the loader helpers, and this class adds a preference store of its
// own, through which the saved scores reach the pads. Tests fill the store first, build the
// objects next and then press with CallHit. A press that leaves the scene is checked by the
// loader's loadNext and toLoad fields. Frames advance 0.02 s each, so the usual 15 frames outlast
// the 0.2 s fades.
class Menus : public HudFixture {
 protected:
  // The base comes first because the world has to exist before its Preferences can be opened. The
  // file is deleted before opening, so scores left by an earlier run under the same process id
  // cannot unlock pads here.
  void SetUp() override {
    HudFixture::SetUp();
    prefs = ::testing::TempDir() + "menus-preferences-" + std::to_string(::getpid());
    std::filesystem::remove(prefs);
    world.Service<Preferences>().Open(prefs);
  }
  // The file goes last, after the base fixture has finished with the world that had it open.
  void TearDown() override {
    HudFixture::TearDown();
    std::filesystem::remove(prefs);
  }
  std::string prefs;
};

// ---- Title ----

class CalibrationBread : public Menus {
 protected:
  // Builds a bread with all the parts it touches. The components are added before their references
  // are set, so the wiring is done between BeginConstruction and EndConstruction. The player is
  // locked afterwards, so that a later change to Action can be put down to the bread.
  void SetUp() override {
    Menus::SetUp();
    world.BeginConstruction();
    SceneObject* titleObject = SceneObject::Create("Title");
    titleObject->AddComponent<TitleManager>();
    SceneObject* o = SceneObject::Create("Bread");
    // Kept inactive while it is built: each test shows the bread itself, and that moment raises
    // SetEnable and starts the pop-in and the hint's clock.
    o->SetActive(false);
    bread = o->AddComponent<UI_CalibrationBread>();
    bread->rend = o->AddComponent<MeshFilter>();
    bread->rigid = o->AddComponent<Rigidbody>();
    bread->rigid->isKinematic = true;
    bread->coll = o->AddComponent<BoxCollider>();
    bread->fade = ValueCurve::Linear(0, 0, 0.2f, 1);
    // Ordered from the smallest slice to the whole one and picked by the pecks still needed: after
    // the first hit hp is 2 and shapes[1] shows, after the second hp is 1 and shapes[0] shows, and
    // after the third there is no mesh.
    bread->breadLevels = {&shapes[0], &shapes[1], &shapes[2]};
    bread->peck = SceneObject::Create("PeckSign");
    ClipPlayer* sparkle = o->AddComponent<ClipPlayer>();
    sparkle->clip = &sparkleClip;
    sparkle->playAutomatically = false;
    bread->sparkle = sparkle;
    // One shared list records the four events in the order they are raised, so a test can check
    // order and repeats together. The name is copied into each listener, which outlives this loop.
    for (auto [hook, name] : {std::pair{&bread->Free, "Free"}, {&bread->Hints, "Hints"},
                              {&bread->TimedHints, "TimedHints"}, {&bread->SetEnable, "SetEnable"}})
      hook->AddListener([this, n = std::string(name)] { raised.push_back(n); });
    world.EndConstruction();
    hub->ModeUpdate(Modes::Locked);
  }
  UI_CalibrationBread* bread = nullptr;
  // The bread holds pointers to these elements, so the vector must keep its size once SetUp has
  // run.
  std::vector<Mesh> shapes = std::vector<Mesh>(3);
  const AnimationClip sparkleClip{"sparkle", 0.2f};
  std::vector<std::string> raised;
};

TEST_F(CalibrationBread, ThreePecksShrinkTheSliceThenFreeTheBreadAndCalibrate) {
  bread->sceneObject().SetActive(true);
  EXPECT_EQ(raised, std::vector<std::string>{"SetEnable"});
  Frames(15);
  EXPECT_EQ(bread->transform().LocalScale().x, 1) << "popped in";

  bread->CallHit();
  EXPECT_EQ(bread->rend->mesh, &shapes[1]);
  bread->CallHit();
  EXPECT_EQ(bread->rend->mesh, &shapes[0]);
  EXPECT_FALSE(bread->freed);
  EXPECT_EQ(hub->gameMode, Modes::Locked);

  bread->CallHit();
  EXPECT_TRUE(bread->freed);
  EXPECT_EQ(bread->rend->mesh, nullptr);
  EXPECT_FALSE(bread->rigid->isKinematic) << "the bread falls";
  EXPECT_FALSE(bread->coll->Enabled());
  EXPECT_EQ(hub->gameMode, Modes::Action) << "calibrated: the player walks";
  EXPECT_EQ(raised, (std::vector<std::string>{"SetEnable", "Free", "Hints"}));

  EXPECT_TRUE(bread->sparkle->IsPlaying());
  // At 0.3 s the sign's 0.2 s fade is over, but the bread first waits out the 0.2 s sparkle and
  // then shrinks for 0.2 s. It is gone at about 0.4 s, between this check and the one at 0.6 s.
  Frames(15);
  EXPECT_FALSE(bread->peck->ActiveSelf()) << "the peck sign has shrunk away";
  EXPECT_TRUE(bread->sceneObject().ActiveSelf()) << "the bread shrinks after the sparkle";
  Frames(15);
  EXPECT_FALSE(bread->sceneObject().ActiveSelf()) << "released";
  // Another 4 s takes the bread past the time at which the hint would have come, so a hint that
  // was not cancelled would appear as a fourth entry.
  Frames(200);
  EXPECT_EQ(raised.size(), 3u) << "no timed hint once freed";
}

// Brackets the delay from both sides: no hint after 195 frames, or 3.9 s, and one by 205 frames,
// or 4.1 s. The single peck at the start neither cancels the hint nor puts it off.
TEST_F(CalibrationBread, TheTimedHintComesWhenTheBreadIsNotFreedInTime) {
  bread->sceneObject().SetActive(true);
  bread->CallHit();
  Frames(195);  // 3.9 s
  EXPECT_EQ(raised, std::vector<std::string>{"SetEnable"});
  Frames(10);
  EXPECT_EQ(raised, (std::vector<std::string>{"SetEnable", "TimedHints"}));
  EXPECT_EQ(bread->hp, 2);
}

TEST_F(Menus, TheTitleStartLocksThePlayerPopsOutAndAsksForTheLevelSelectionOrTheTitle) {
  world.BeginConstruction();
  SceneObject::Create("Title")->AddComponent<TitleManager>();
  PlayerUI* ui = SceneObject::Create("HUD")->AddComponent<PlayerUI>();
  AddLoader(*ui);
  UI_TitleStart* start = SceneObject::Create("Start")->AddComponent<UI_TitleStart>();
  start->fade = ValueCurve::Linear(0, 0, 0.2f, 1);
  world.EndConstruction();
  RunLoaderFirstFrame();
  // Starting from Action makes the lock after the press a real change of mode.
  hub->ModeUpdate(Modes::Action);
  Frames(15);
  EXPECT_EQ(start->transform().LocalScale().x, 1) << "popped in when shown";
  start->CallHit();
  EXPECT_EQ(hub->gameMode, Modes::Locked);
  EXPECT_TRUE(loader->loadNext);
  EXPECT_EQ(loader->toLoad, GameScenes::LevelSelection);
  Frames(15);
  EXPECT_FALSE(start->sceneObject().ActiveSelf());

  // The way home: the same, towards the title.
  loader->loadNext = false;
  // The first press left the player locked, the request raised and the button inactive. All three
  // are reset, or the checks below could pass on what that press left behind.
  hub->ModeUpdate(Modes::Selection);
  start->sceneObject().SetActive(true);
  start->BackHome();
  EXPECT_EQ(hub->gameMode, Modes::Locked);
  EXPECT_TRUE(loader->loadNext);
  EXPECT_EQ(loader->toLoad, GameScenes::Title);
}

// ---- Level selection ----

// Five levels chained by their lock targets. Stored: level 1 has a fresh best of 120 (its target 100 opens
// level 2), level 2 has nothing yet. So level 3 (behind level 2's 150) shows the score needed; level 4
// (behind level 3, itself locked) shows nothing; level 5 waits behind level 4.
class LevelPads : public Menus {
 protected:
  // The scores are stored here but the pads are made in Build, which each test calls itself. That
  // leaves room to change the store first, as the test with a seen best does.
  void SetUp() override {
    Menus::SetUp();
    SaveManager::saveInt("Level01", 120);
    SaveManager::saveBool("Level01new", true);
  }
  void Build() {
    world.BeginConstruction();
    PlayerUI* ui = SceneObject::Create("HUD")->AddComponent<PlayerUI>();
    AddLoader(*ui);
    selection = SceneObject::Create("Selection")->AddComponent<LevelSelectionManager>();
    const char* keys[] = {"Level01", "Level02", "Level03", "Level04", "Level05"};
    // Entry i is the score needed on level i - 1 to open level i: index 2 opens at 150 on index 1.
    // The first level has lock target -1 and needs nothing.
    const int targetScores[] = {0, 100, 150, 200, 250};
    for (int i = 0; i < 5; ++i) {
      LevelSelectionManager::Level l;
      l.saveRegister = keys[i];
      // Relies on the five level scenes having consecutive values starting at 4, so index 1 gives
      // Level02.
      l.scene = static_cast<GameScenes>(4 + i);
      l.lockTarget = i - 1;
      l.lockTargetScore = targetScores[i];
      selection->levels.push_back(l);
    }
    pads.clear();
    for (int i = 0; i < 5; ++i) pads.push_back(Pad(i));
    world.EndConstruction();
    RunLoaderFirstFrame();
  }
  // Makes one pad with each part it shows, hides or recolours; level counts from 0. The parts
  // share one material, which lets a test see whether a pad writes to its own copy or to the
  // shared one.
  UI_LevelSelector* Pad(int level) {
    SceneObject* o = SceneObject::Create("Pad" + std::to_string(level));
    UI_LevelSelector* pad = o->AddComponent<UI_LevelSelector>();
    pad->level = level;
    pad->rend = o->AddComponent<MeshRenderer>();
    pad->rend->SetSharedMaterial(&padMaterial);
    pad->coll = o->AddComponent<BoxCollider>();
    SceneObject* holder = SceneObject::Create("Score", o);
    holder->transform().SetLocalScale({1, 1, 1});
    pad->highScore = holder->AddComponent<BillboardOnce>();
    // The counter hangs under the holder, so the digits follow when the pad shrinks the holder or
    // moves it to the target's place.
    UI_MeshNumbers* counter = Counter(4, false);
    counter->transform().SetParent(&holder->transform());
    pad->numbers = counter;
    auto part = [&](const char* name) {
      MeshRenderer* r = SceneObject::Create(name, o)->AddComponent<MeshRenderer>();
      r->SetSharedMaterial(&partMaterial);
      return r;
    };
    pad->highStar = part("Star");
    pad->hsText = part("NewBest");
    pad->selectionDots = part("Dots");
    pad->lockSymbol = part("Lock");
    pad->flag = part("Flag");
    pad->targetScorePosition = SceneObject::Create("TargetAt", o);
    // Set away from the holder's own place, so that the move on a locked pad can be seen.
    pad->targetScorePosition->transform().SetPosition({0, -1, 0});
    pad->numbersMat = &scoreDigits;
    pad->lockedNumbersMat = &targetDigits;
    // The curve starts at its peak, so the scale is 1.2 straight after a hit, before any frame has
    // run.
    pad->bumpCurve = ValueCurve::Linear(0, 1.2f, 0.2f, 1);
    return pad;
  }
  // Reads the renderer's own material copy, where the pads put their flags, and not the shared
  // material.
  static int Int(MeshRenderer* r, const char* property) { return r->material()->GetInt(property); }
  float HolderScale(const UI_LevelSelector* pad) const { return pad->highScore->transform().LocalScale().x; }

  Material padMaterial{"pad"}, partMaterial{"part"}, scoreDigits{"score"}, targetDigits{"target"};
  LevelSelectionManager* selection = nullptr;
  std::vector<UI_LevelSelector*> pads;
};

TEST_F(LevelPads, PadsShowOpenLevelsTheirBestAndLockedOnesTheScoreTheyNeed) {
  Build();
  struct Expect {
    bool unlocked;
    const char* shown;  // the counter's positions, or "" when the counter is hidden
    bool star, newBest, dots, lock, peckable;
    float holderScale;
  };
  // The strings list the counter's positions by index, with _ for an empty one. Position 0 stays
  // empty and the ones come next, so 120 reads _021, 150 reads _051 and a score of zero reads
  // _0__.
  const Expect expected[] = {
      {true, "_021", true, true, false, false, true, 1},      // fresh best: announced, not shrunk
      {true, "_0__", false, false, false, false, true, 1},    // open, no score yet
      {false, "_051", false, false, true, true, false, 0.5f},  // the score level 2 needs
      {false, "", false, false, false, true, false, 1},       // its target is locked: no number
      {false, "", false, false, false, true, false, 1},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    const Expect& e = expected[i];
    UI_LevelSelector* pad = pads[static_cast<std::size_t>(i)];
    EXPECT_EQ(Int(pad->rend.Get(), "_unlocked"), e.unlocked ? 1 : 0);
    EXPECT_EQ(Int(pad->flag.Get(), "_locked"), e.unlocked ? 0 : 1);
    if (*e.shown) {
      EXPECT_TRUE(pad->numbers->sceneObject().ActiveSelf());
      EXPECT_EQ(Shown(*pad->numbers), e.shown);
    } else {
      EXPECT_FALSE(pad->numbers->sceneObject().ActiveSelf());
    }
    EXPECT_EQ(pad->highStar->Enabled(), e.star);
    EXPECT_EQ(pad->hsText->Enabled(), e.newBest);
    EXPECT_EQ(pad->selectionDots->Enabled(), e.dots);
    EXPECT_EQ(pad->lockSymbol->Enabled(), e.lock);
    EXPECT_EQ(pad->coll->Enabled(), e.peckable);
    EXPECT_FLOAT_EQ(HolderScale(pad), e.holderScale);
  }
  EXPECT_EQ(Int(pads[0]->highStar.Get(), "_highlight"), 1);
  // Position 1 holds the ones digit, which is filled in each number shown, so its material tells a
  // best score from a score still needed.
  EXPECT_EQ(pads[0]->numbers->positions[1]->GetComponent<MeshRenderer>()->sharedMaterial(), &scoreDigits);
  EXPECT_EQ(pads[2]->numbers->positions[1]->GetComponent<MeshRenderer>()->sharedMaterial(), &targetDigits);
  EXPECT_EQ(pads[2]->highScore->transform().Position(), Vector3(0, -1, 0)) << "moved to the target's place";
  // The default passed here is true, so a false result shows that the key was written and is not
  // just absent.
  EXPECT_FALSE(SaveManager::loadBool("Level01new", true)) << "the fresh best is marked seen";
  EXPECT_EQ(partMaterial.GetInt("_highlight"), 0) << "the pads change their own material copies";
}

TEST_F(LevelPads, ASeenBestShowsWithoutTheAnnouncementAndWithTheHolderShrunk) {
  // Overrides the fresh mark from SetUp before the pads are built. The best stays 120, so the
  // differences from a fresh pad are the missing announcement and the holder at 0.5 instead of 1.
  SaveManager::saveBool("Level01new", false);
  Build();
  EXPECT_FALSE(pads[0]->hsText->Enabled());
  EXPECT_TRUE(pads[0]->highStar->Enabled());
  EXPECT_FLOAT_EQ(HolderScale(pads[0]), 0.5f);
  EXPECT_EQ(Shown(*pads[0]->numbers), "_021");
}

TEST_F(LevelPads, AnOpenPadLoadsItsLevelOnceAndALockedPadDoesNothing) {
  Build();
  pads[2]->CallHit();
  EXPECT_FALSE(loader->loadNext) << "locked";
  pads[1]->CallHit();
  EXPECT_TRUE(pads[1]->hit);
  EXPECT_EQ(pads[1]->transform().LocalScale().x, 1.2f) << "bumped";
  EXPECT_TRUE(loader->loadNext);
  EXPECT_EQ(loader->toLoad, GameScenes::Level02);
  loader->loadNext = false;
  // Pad 1 is pressed again after pad 0: had it reacted a second time, toLoad would be Level02 and
  // not Level01.
  pads[0]->CallHit();
  pads[1]->CallHit();
  EXPECT_EQ(loader->toLoad, GameScenes::Level01) << "another pad still loads its level";
  loader->loadNext = false;
  loader->toLoad = GameScenes::Setup;
  pads[1]->CallHit();
  EXPECT_FALSE(loader->loadNext) << "a pad reacts once";
}

TEST_F(LevelPads, TheBonusPadIsHiddenWhileItsLevelIsLockedAndOpensAtItsScore) {
  Build();
  struct Case {
    const char* name;
    int level, targetScore;
    bool visible, peckable;
  };
  // The first case asks for a score of 0, so the lock on index 2 alone hides it. The other two sit
  // on either side of the stored 120: a target of 121 is not reached, while 120 is, so an equal
  // score opens the pad.
  const Case cases[] = {{"level locked", 2, 0, false, false},
                        {"below the score", 0, 121, true, false},
                        {"at the score", 0, 120, true, true}};
  std::vector<UI_ExtraLevelSelector*> bonuses;
  for (const Case& c : cases) {
    SceneObject* o = SceneObject::Create(c.name);
    UI_ExtraLevelSelector* bonus = o->AddComponent<UI_ExtraLevelSelector>();
    bonus->level = c.level;
    bonus->targetScore = c.targetScore;
    bonus->rend = o->AddComponent<MeshRenderer>();
    bonus->rend->SetSharedMaterial(&padMaterial);
    bonus->coll = o->AddComponent<BoxCollider>();
    bonuses.push_back(bonus);
  }
  // These pads are added after Build has closed its construction block, so they get a frame to
  // read the store and set themselves up before they are checked.
  Frames(1);
  for (std::size_t i = 0; i < bonuses.size(); ++i) {
    const Case& c = cases[i];
    UI_ExtraLevelSelector* bonus = bonuses[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bonus->sceneObject().ActiveSelf(), c.visible);
    if (!c.visible) continue;
    EXPECT_EQ(bonus->coll->Enabled(), c.peckable);
    EXPECT_EQ(bonus->rend->material()->GetInt("_unlocked"), c.peckable ? 1 : 0);
    if (!c.peckable) continue;
    bonus->CallHit();
    EXPECT_TRUE(loader->loadNext);
    // The pad's level field is 0 here and yet Level05 is asked for: that field picks the level
    // whose lock and score are tested, not the destination.
    EXPECT_EQ(loader->toLoad, GameScenes::Level05);
    EXPECT_FALSE(bonus->coll->Enabled());
  }
}

// The level selection's own scene data, read from a store where level 1 has a fresh best of 20.
TEST_F(Menus, TheLevelSelectionScenesPadsReadTheStore) {
  SaveManager::saveInt("Level01", 20);
  SaveManager::saveBool("Level01new", true);
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneLoader sceneLoader(world, PECK_CONTENT_DIR);
  const SceneLoadResult scene = sceneLoader.LoadFile(PECK_CONTENT_DIR "/scenes/LevelSelection.yaml");
  ASSERT_TRUE(scene) << scene.error;
  Frames(2);
  // Pads are named from 1 in the scene, while the hand-built ones count from 0. Gives null when
  // the object or its selector is not found, so all five are checked before any is used.
  auto pad = [&](int i) {
    SceneObject* o = world.Find("Menu/Pad" + std::to_string(i));
    return o ? o->GetComponent<UI_LevelSelector>() : nullptr;
  };
  for (int i = 1; i <= 5; ++i) ASSERT_NE(pad(i), nullptr) << i;
  UI_MeshNumbers* best = pad(1)->numbers.Get();
  ASSERT_NE(best, nullptr);
  EXPECT_FLOAT_EQ(best->displayValue, 20);
  EXPECT_TRUE(pad(1)->hsText->Enabled());
  EXPECT_TRUE(pad(2)->coll->Enabled()) << "20 reaches level 1's target of 15";
  EXPECT_FLOAT_EQ(pad(3)->numbers->displayValue, 16) << "the score level 2 needs";
  EXPECT_TRUE(pad(3)->selectionDots->Enabled());
  // Pad 4 waits for level 3, which is itself locked, so no needed score is shown, whereas pad 3
  // shows 16 because level 2 is open.
  EXPECT_FALSE(pad(4)->numbers->sceneObject().ActiveSelf());
  EXPECT_FALSE(pad(5)->coll->Enabled());
  SceneObject* bonus = world.Find("Menu/BonusPad");
  ASSERT_NE(bonus, nullptr);
  EXPECT_FALSE(bonus->ActiveSelf()) << "the bonus pad hides while level 5 is locked";
}

// From where the player stands, a sweep as wide as the aim toward each pad (and the way home) meets that
// pad before anything else: no other pad and neither the wipe nor the unlock button lies on the way.
TEST_F(Menus, EveryPadOfTheLevelSelectionIsAimedAtWithoutCrossingAnotherButton) {
  // Scores high enough to open each level, because a pad's collider is off while it is locked and
  // the sweep could not meet it.
  for (const char* level : {"Level01", "Level02", "Level03", "Level04"}) SaveManager::saveInt(level, 100);
  SaveManager::saveInt("Level05", 300);  // the bonus pad shows and can be pecked
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneLoader sceneLoader(world, PECK_CONTENT_DIR);
  const SceneLoadResult scene = sceneLoader.LoadFile(PECK_CONTENT_DIR "/scenes/LevelSelection.yaml");
  ASSERT_TRUE(scene) << scene.error;
  Frames(2);
  const SceneObject* spawn = world.Find("Spawn");
  ASSERT_NE(spawn, nullptr);
  const Vector3 head = spawn->transform().Position() + Vector3{0, 1.6f, 0};  // the rig's standing eye height
  constexpr float kAimRadius = 0.3f;                                        // the head's aim sweep
  // The layers are looked up by name, so the project settings have to be loaded before this point.
  const LayerMask menus = LayerMask::Of({world.LayerIndex("UI"), world.LayerIndex("Peckable")});
  for (const char* name : {"Pad1", "Pad2", "Pad3", "Pad4", "Pad5", "BonusPad", "Home"}) {
    SCOPED_TRACE(name);
    SceneObject* target = world.Find(std::string("Menu/") + name);
    ASSERT_NE(target, nullptr);
    Collider* collider = target->GetComponent<Collider>();
    ASSERT_TRUE(collider && collider->Enabled());
    const Vector3 toward = target->transform().Position() - head;
    RaycastHit hit;
    // The sweep reports the first collider it meets, so a button in front of the target would be
    // returned in its place. Collide makes trigger colliders count too. The range of 10 is well
    // past the reach checked below, so a pad placed too far away fails on its distance and not as
    // a miss.
    ASSERT_TRUE(Physics::SphereCast(head, kAimRadius, toward.Normalized(), hit, 10, menus,
                                    QueryTriggerInteraction::Collide));
    ASSERT_NE(hit.collider.Get(), nullptr);
    EXPECT_EQ(&hit.collider->sceneObject(), target) << "met " << hit.collider->sceneObject().Name() << " first";
    EXPECT_LT(toward.Magnitude(), 3.0f) << "within a player's reach";
  }
}

// ---- Peck hint ----

TEST_F(Menus, ThePeckHintPopsOutOnceWhenThePlayerWalksIn) {
  SceneObject* o = SceneObject::Create("Hint");
  PeckHint* hint = o->AddComponent<PeckHint>();
  hint->fade = ValueCurve::Linear(0, 0, 0.2f, 1);
  int reached = 0;
  hint->Reached.AddListener([&] { ++reached; });
  // A collider with another tag goes in first, to show that it neither raises Reached nor uses up
  // the single pop-out. OnTriggerEnter is called directly, so the colliders need no overlap or
  // physics step.
  SceneObject* stranger = SceneObject::Create("Pigeon");
  stranger->SetTag("pigeon");
  BoxCollider* other = stranger->AddComponent<BoxCollider>();
  SceneObject* walker = SceneObject::Create("Player");
  walker->SetTag("player");
  BoxCollider* player = walker->AddComponent<BoxCollider>();
  hint->OnTriggerEnter(*other);
  EXPECT_EQ(reached, 0);
  EXPECT_FALSE(hint->locked);
  // The second entry comes before any frame, while the hint is still active, so it is the locked
  // flag and not the hidden object that keeps the count at 1.
  hint->OnTriggerEnter(*player);
  hint->OnTriggerEnter(*player);
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(hint->locked);
  Frames(15);
  EXPECT_FALSE(o->ActiveSelf());
}

}  // namespace
}  // namespace peck
