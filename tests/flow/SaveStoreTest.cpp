/*
 * Checks how scores and "new result" flags pass from the save store to the level-select screen and
 * back. Tests write through SaveManager or straight to the store, reopen the same file to stand
 * for a new run, then build a level-select scene whose manager works out lock, score and freshness
 * as it is created. The screen keeps its own copy of those values, so a change in the store shows
 * after the next load. The last tests build the same screen and its buttons from scene data
 * instead of code.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flow/LevelSelectionManager.h"
#include "flow/ResetPlayerPrefs.h"
#include "flow/SaveManager.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/scene/Preferences.h"
#include "platform/scene/ProjectSettingsFile.h"
#include "platform/scene/SceneLoader.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/rendering/Camera.h"
#include "platform/assets/Assets.h"
#include "player/PlayerManager.h"
#include "player/RayHit.h"

namespace peck {
namespace {

namespace fs = std::filesystem;
using Level = LevelSelectionManager::Level;

// A lockTarget is an index into the same list of levels, and lockTargetScore is the score that
// entry must show. The default of -1 means no gate, so such a level is open from the start.
Level Entry(const std::string& saveRegister, int lockTarget = -1, int lockTargetScore = 0) {
  Level level;
  level.saveRegister = saveRegister;
  level.lockTarget = lockTarget;
  level.lockTargetScore = lockTargetScore;
  return level;
}

// Every test runs against a real store file in its own folder; `Restart` opens a new store on the same
// file, as the next run of the game would.
class SaveStoreTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the X's in place, so the string must be writable and holds the real folder
  // name only after the call. The capture starts after the store is opened, so `logged` begins
  // empty for tests that compare it as a whole.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "peck-save-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    file = folder / "preferences";
    Restart();
    Debug::SetCapture([this](long, LogLevel level, std::string_view message) {
      logged.push_back(std::string(LogLevelName(level)) + ": " + std::string(message));
    });
  }
  // The capture holds `this`, so it is dropped here, before the members go. `world` is declared
  // first and so destroyed last, after `logged`; a message logged while it closes down must not
  // reach that dead vector.
  void TearDown() override {
    Debug::SetCapture({});
    fs::remove_all(folder);
  }

  // A new store object on the same file, as the next run opens it.
  void Restart() { world.Service<Preferences>().Open(file); }

  // The keys written to the store's file.
  std::set<std::string> StoredKeys() const {
    // Reads the file itself, past the store, to show what really reached the disk. If the file is
    // missing, both getline calls fail and the set stays empty, which is how tests see that
    // nothing was written.
    std::ifstream in(file);
    std::set<std::string> keys;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::string kind, key;
      // A line starts with the value's kind, then the key; the value after them is left unread.
      words >> kind >> key;
      keys.insert(key);
    }
    return keys;
  }

  // Loads a level-select scene with these entries: the manager refreshes them on creation.
  LevelSelectionManager* LoadLevelSelect(std::vector<Level> levels) {
    // The construction bracket holds back the creation hooks until the entries are in place.
    // Without it the manager would refresh an empty list, and the results read straight after this
    // call would be missing. Managers from earlier calls stay in the world, so a test can go on
    // using the pointer it got before.
    world.BeginConstruction();
    SceneObject* menu = SceneObject::Create("LevelSelection");
    auto* manager = menu->AddComponent<LevelSelectionManager>();
    manager->levels = std::move(levels);
    world.EndConstruction();
    return manager;
  }

  // What the match manager stores at the end of a match with a new best score.
  static void StoreNewBest(const std::string& saveRegister, int score) {
    // One result takes two keys: Level01 with 500 gives Level01 = 500 and Level01new = 1. The flag
    // is what makes the level select show the score as fresh.
    SaveManager::saveInt(saveRegister, score);
    SaveManager::saveBool(saveRegister + "new", true);
  }

  World world;
  fs::path folder;
  fs::path file;
  std::vector<std::string> logged;
};

TEST_F(SaveStoreTest, ValuesSurviveARestartAndFlagsAreTrueOnlyForOne) {
  SaveManager::saveInt("Level01", 420);
  // A quarter is exact in binary, so the value can be compared for equality after its trip through
  // the file.
  SaveManager::saveFloat("volume", 0.25f);
  SaveManager::saveBool("on", true);
  SaveManager::saveBool("off", false);
  // saveBool stores 1 or 0, so a 2 has to be written directly to test how loadBool treats other
  // numbers.
  Preferences::Store().SetInt("two", 2);
  Preferences::Store().SetString("name", "pigeon");
  Restart();

  EXPECT_EQ(SaveManager::loadInt("Level01", 0), 420);
  EXPECT_EQ(SaveManager::loadInt("absent", 7), 7);
  EXPECT_EQ(Preferences::Store().GetFloat("volume"), 0.25f);
  EXPECT_EQ(Preferences::Store().GetInt("on", -1), 1) << "flags are stored as ints";
  EXPECT_EQ(Preferences::Store().GetInt("off", -1), 0);
  EXPECT_EQ(SaveManager::loadString("name", "x"), "pigeon");
  EXPECT_EQ(SaveManager::loadString("absent", "x"), "x");

  struct Case {
    const char* key;
    bool defaultValue;
    bool expected;
  };
  // For the stored keys the default is the opposite of the expected result, so a default leaking
  // through would fail. The 2 reads as false even with a default of true, while the absent key
  // returns whichever default it is given.
  for (const Case& c : {Case{"on", false, true}, Case{"off", true, false}, Case{"two", true, false},
                        Case{"absent", true, true}, Case{"absent", false, false}})
    EXPECT_EQ(SaveManager::loadBool(c.key, c.defaultValue), c.expected) << c.key << " default " << c.defaultValue;
}

TEST_F(SaveStoreTest, FreshInstallShowsNoScoresAndLocksEveryGatedLevelWithAPositiveTarget) {
  // With nothing stored, each target shows 0. Level02 needs 100 and stays shut; Level03 needs 0
  // and Level04 needs -5, which 0 reaches, so both open, although Level03's own target is locked.
  LevelSelectionManager* manager = LoadLevelSelect(
      {Entry("Level01"), Entry("Level02", 0, 100), Entry("Level03", 1, 0), Entry("Level04", 2, -5)});
  EXPECT_EQ(LevelSelectionManager::Instance(), manager);

  const bool unlocked[] = {true, false, true, true};
  for (std::size_t i = 0; i < manager->levels.size(); ++i) {
    const Level& level = manager->levels[i];
    EXPECT_EQ(level.unlocked, unlocked[i]) << level.saveRegister;
    EXPECT_EQ(level.score, 0) << level.saveRegister;
    EXPECT_FALSE(level.latest) << level.saveRegister;
  }
  EXPECT_TRUE(StoredKeys().empty()) << "showing the level select writes nothing";
}

TEST_F(SaveStoreTest, FreshResultShowsUntilReadThenIsStoredAsZero) {
  StoreNewBest("Level01", 500);
  Restart();
  EXPECT_EQ(StoredKeys(), (std::set<std::string>{"Level01", "Level01new"}));

  LevelSelectionManager* first = LoadLevelSelect({Entry("Level01")});
  EXPECT_EQ(first->levels[0].score, 500);
  EXPECT_TRUE(first->levels[0].latest);
  // Not read yet: the next visit shows it as fresh again.
  EXPECT_TRUE(LoadLevelSelect({Entry("Level01")})->levels[0].latest);

  // Goes through the first manager even though a second has been loaded since; the read mark lands
  // in the shared store, not just in this entry.
  first->levels[0].SetRead();
  Restart();
  EXPECT_TRUE(Preferences::Store().HasKey("Level01new"));
  // The default of -1 tells a stored 0 from a key that was removed.
  EXPECT_EQ(Preferences::Store().GetInt("Level01new", -1), 0);
  LevelSelectionManager* later = LoadLevelSelect({Entry("Level01")});
  EXPECT_EQ(later->levels[0].score, 500);
  EXPECT_FALSE(later->levels[0].latest);
}

TEST_F(SaveStoreTest, LockedLevelShowsZeroAndLocksChainDownTheList) {
  StoreNewBest("Level01", 50);   // short of the 100 that Level02 needs
  StoreNewBest("Level02", 900);  // stored, but Level02 is locked
  StoreNewBest("Level03", 300);
  Restart();

  // Level02 sees 50 of 100 and locks, hiding its stored 900. Level03 needs 10 but compares with
  // the shown 0, not the 900, so it locks as well. Level04 looks back to Level01 and opens. A
  // target must therefore be settled before the levels that depend on it.
  LevelSelectionManager* manager = LoadLevelSelect(
      {Entry("Level01"), Entry("Level02", 0, 100), Entry("Level03", 1, 10), Entry("Level04", 0, 50)});
  const auto& levels = manager->levels;
  EXPECT_TRUE(levels[0].unlocked);
  EXPECT_EQ(levels[0].score, 50);
  EXPECT_TRUE(levels[0].latest);
  EXPECT_FALSE(levels[1].unlocked);
  EXPECT_EQ(levels[1].score, 0);
  // The stored flag is set, but a locked level hides it along with the score.
  EXPECT_FALSE(levels[1].latest);
  EXPECT_FALSE(levels[2].unlocked) << "its target is locked and so reads 0";
  EXPECT_EQ(levels[2].score, 0);
  EXPECT_TRUE(levels[3].unlocked) << "50 reaches a target of 50";
  EXPECT_EQ(levels[3].score, 0);
}

TEST_F(SaveStoreTest, LockTargetOutsideTheListKeepsTheLevelLockedWithAnError) {
  StoreNewBest("Level02", 900);
  // A needed score of 0 would be met by any target in the list, so the lock here comes from the
  // bad index alone.
  LevelSelectionManager* manager = LoadLevelSelect({Entry("Level01"), Entry("Level02", 5, 0)});
  EXPECT_FALSE(manager->levels[1].unlocked);
  EXPECT_EQ(manager->levels[1].score, 0);
  EXPECT_EQ(logged, (std::vector<std::string>{"error: LEVEL Level02 HAS NO LOCK TARGET 5 IN 2 LEVELS"}));
}

TEST_F(SaveStoreTest, WipeDeletesEveryKeyAndTheScreenKeepsItsValuesUntilReloaded) {
  StoreNewBest("Level01", 500);
  // A key that belongs to no level, to show that the wipe empties the whole store and not just the
  // scores.
  Preferences::Store().SetInt("mono", 1);
  LevelSelectionManager* shown = LoadLevelSelect({Entry("Level01"), Entry("Level02", 0, 100)});

  SceneObject* button = SceneObject::Create("ResetButton");
  // A start position away from zero shows that the press sets the local position to (0,
  // verticalShift, 0) and does not add the shift to it.
  button->transform().SetLocalPosition({1, 2, 3});
  auto* reset = button->AddComponent<ResetPlayerPrefs>();
  reset->verticalShift = -0.05f;
  reset->col = button->AddComponent<BoxCollider>();
  const AudioClip click("click", 0.5f);
  reset->sound = button->AddComponent<AudioSource>();
  // With play on awake off, the sound can be playing below only because the press started it.
  reset->sound->playOnAwake = false;
  reset->sound->clip = &click;
  reset->CallHit();
  EXPECT_EQ(button->transform().LocalPosition(), (Vector3{0, -0.05f, 0}));
  EXPECT_FALSE(reset->col->Enabled()) << "one press per scene load";
  EXPECT_TRUE(reset->sound->IsPlaying());

  Restart();
  EXPECT_TRUE(StoredKeys().empty());
  EXPECT_FALSE(Preferences::Store().HasKey("mono"));
  EXPECT_EQ(shown->levels[0].score, 500);
  EXPECT_TRUE(shown->levels[1].unlocked);
  LevelSelectionManager* reloaded = LoadLevelSelect({Entry("Level01"), Entry("Level02", 0, 100)});
  EXPECT_EQ(reloaded->levels[0].score, 0);
  EXPECT_FALSE(reloaded->levels[0].latest);
  EXPECT_FALSE(reloaded->levels[1].unlocked);
}

TEST_F(SaveStoreTest, UnlockButtonStoresAThousandForTheFirstFourLevels) {
  SceneObject* button = SceneObject::Create("CheatButton");
  auto* reset = button->AddComponent<ResetPlayerPrefs>();
  reset->verticalShift = 0.1f;
  // The button has no collider or sound assigned here, so the call has to work without them.
  reset->Cheat();
  EXPECT_EQ(button->transform().LocalPosition(), (Vector3{0, 0.1f, 0}));
  Restart();
  // No "new" keys are among them, so these scores do not show as fresh below.
  EXPECT_EQ(StoredKeys(), (std::set<std::string>{"Level01", "Level02", "Level03", "Level04"}));

  // Level02 needs exactly the 1000 it finds, and Level03 needs 200 of 1000, so both open. Level04
  // misses its 1001 by one. Level05 is gated on Level02, not on the locked Level04, and opens.
  LevelSelectionManager* manager =
      LoadLevelSelect({Entry("Level01"), Entry("Level02", 0, 1000), Entry("Level03", 1, 200),
                       Entry("Level04", 2, 1001), Entry("Level05", 1, 1000)});
  const auto& levels = manager->levels;
  for (int i : {0, 1, 2}) {
    EXPECT_TRUE(levels[static_cast<std::size_t>(i)].unlocked) << i;
    EXPECT_EQ(levels[static_cast<std::size_t>(i)].score, 1000) << i;
    EXPECT_FALSE(levels[static_cast<std::size_t>(i)].latest) << i;
  }
  EXPECT_FALSE(levels[3].unlocked) << "needs more than 1000";
  EXPECT_EQ(levels[3].score, 0);
  EXPECT_TRUE(levels[4].unlocked);
  EXPECT_EQ(levels[4].score, 0) << "nothing stored under Level05";
}

TEST_F(SaveStoreTest, MenuTurnsToTheCameraYaw) {
  // An object carrying the tag without a camera comes first: the menu follows the running main camera.
  SceneObject* marker = SceneObject::Create("CameraMarker");
  marker->SetTag("MainCamera");
  // A yaw far from the camera's 40, so following this object by mistake would fail the check.
  marker->transform().SetEulerAngles({0, -70, 0});
  SceneObject* camera = SceneObject::Create("Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>();
  // The pitch of 20 must not carry over: the menu turns but stays level.
  camera->transform().SetEulerAngles({20, 40, 0});
  SceneObject* rotator = SceneObject::Create("Rotator");
  world.BeginConstruction();
  auto* manager = SceneObject::Create("LevelSelection")->AddComponent<LevelSelectionManager>();
  // Set inside the construction bracket, because the manager turns the rotator as it is created;
  // no frame runs before the check.
  manager->sceneRotator = rotator;
  world.EndConstruction();
  const Vector3 euler = rotator->transform().EulerAngles();
  EXPECT_NEAR(euler.x, 0, 1e-3);
  EXPECT_NEAR(euler.y, 40, 1e-3);
  EXPECT_NEAR(euler.z, 0, 1e-3);
  manager->CallLoaded();  // no player hub in this scene: skipped
}

TEST_F(SaveStoreTest, LoadedHookPutsThePlayerInTheSelectionMode) {
  SceneObject* player = SceneObject::Create("Player");
  auto* hub = player->AddComponent<PlayerManager>();
  // The hub's lock comes with its first frame, so that frame has to pass before the hook;
  // otherwise it would lock the player again afterwards.
  world.Frame(1.0f / 72);
  ASSERT_EQ(hub->gameMode, PlayerManager::GameModes::Locked) << "the hub locks the player on its first frame";
  LevelSelectionManager* manager = LoadLevelSelect({Entry("Level01")});
  manager->CallLoaded();
  EXPECT_EQ(hub->gameMode, PlayerManager::GameModes::Selection);
}

TEST_F(SaveStoreTest, TestSceneChainsItsLocksDownTheList) {
  // Level01 opens Level02 (150 >= 100); Level02's 149 misses Level03's 150, which keeps 04 and 05 shut.
  StoreNewBest("Level01", 150);
  // Saved without the "new" flag, so Level02 shows its 149 but not as fresh.
  SaveManager::saveInt("Level02", 149);
  // Stored behind a lock, so the 900 must show as 0.
  SaveManager::saveInt("Level04", 900);
  std::string error;
  ASSERT_TRUE(LoadProjectSettings(PECK_CONTENT_DIR "/settings.yaml", world, error)) << error;
  ASSERT_TRUE(AssetLibrary::Get().LoadFolder(PECK_CONTENT_DIR "/assets", error)) << error;
  SceneLoader loader(world, PECK_CONTENT_DIR);
  const SceneLoadResult result = loader.LoadFile(std::string(PECK_CONTENT_DIR) + "/test/level-select.yaml");
  ASSERT_TRUE(result) << result.error;
  LevelSelectionManager* manager = LevelSelectionManager::Instance();
  ASSERT_NE(manager, nullptr);
  struct Expected {
    bool unlocked;
    int score;
    bool latest;
  };
  const Expected expected[] = {{true, 150, true}, {true, 149, false}, {false, 0, false}, {false, 0, false},
                               {false, 0, false}};
  ASSERT_EQ(manager->levels.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(manager->levels[i].unlocked, expected[i].unlocked) << i;
    EXPECT_EQ(manager->levels[i].score, expected[i].score) << i;
    EXPECT_EQ(manager->levels[i].latest, expected[i].latest) << i;
  }
  EXPECT_EQ(manager->levels[4].scene, GameScenes::Level05);
  EXPECT_NEAR(world.Find("Menu")->transform().EulerAngles().y, 30, 1e-3) << "faces the camera's yaw";

  // A peck on the wipe button: its Hit hook wipes the store and the button takes its one press.
  SceneObject* button = world.Find("Menu/ResetButton");
  ASSERT_NE(button, nullptr);
  // Invoking the hook tests the wiring in the scene file as well, where the earlier wipe test
  // called the method directly.
  button->GetComponent<RayHit>()->Hit.Invoke();
  EXPECT_FALSE(Preferences::Store().HasKey("Level01"));
  EXPECT_FALSE(button->GetComponent<BoxCollider>()->Enabled());
  EXPECT_TRUE(button->GetComponent<AudioSource>()->IsPlaying());
}

TEST_F(SaveStoreTest, FirstSaveManagerPersistsAndLaterCopiesDestroyThemselves) {
  SceneObject* first = SceneObject::Create("SaveManager");
  auto* manager = first->AddComponent<SaveManager>();
  EXPECT_EQ(SaveManager::Instance(), manager);
  EXPECT_TRUE(first->IsPersistent());

  SceneObject* copy = SceneObject::Create("SaveManager");
  copy->AddComponent<SaveManager>();
  // The Ref turns false once its object is destroyed, which a plain pointer could not show. The
  // copy is gone after the frame below.
  Ref<SceneObject> copyRef(copy);
  world.Frame(1.0f / 72);
  EXPECT_FALSE(copyRef);
  EXPECT_EQ(SaveManager::Instance(), manager);
}

TEST_F(SaveStoreTest, LevelSelectAndButtonsAreSetBySceneData) {
  StoreNewBest("Level01", 80);
  // The scene comes from the text below, so the temporary folder needs no scene file and the file
  // name passed with the text is just a label.
  SceneLoader loader(world, folder.string());
  const SceneLoadResult result = loader.LoadText(R"(
objects:
  - name: Rotator
    id: rotator
  - name: LevelSelection
    components:
      LevelSelectionManager:
        sceneRotator: rotator
        levels:
          - {saveRegister: Level01, scene: Level01}
          - {saveRegister: Level02, scene: Level02, lockTarget: 0, lockTargetScore: 50}
  - name: ResetButton
    components: {ResetPlayerPrefs: {doDebug: true, verticalShift: -0.02}}
)",
                                                 "levelselect.yaml");
  ASSERT_TRUE(result) << result.error;
  LevelSelectionManager* manager = LevelSelectionManager::Instance();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(manager->levels.size(), 2u);
  EXPECT_EQ(manager->levels[0].scene, GameScenes::Level01);
  EXPECT_EQ(manager->levels[1].scene, GameScenes::Level02);
  EXPECT_EQ(manager->levels[0].score, 80);
  // Level01's 80 reaches the 50 set in the text, so the lock fields were read before the manager
  // refreshed.
  EXPECT_TRUE(manager->levels[1].unlocked);
  EXPECT_EQ(manager->sceneRotator->Name(), "Rotator");
  // Roots keep the order of the text, so index 2 is the ResetButton; a new object placed above it
  // would shift this index.
  ResetPlayerPrefs* button = result.roots[2]->GetComponent<ResetPlayerPrefs>();
  EXPECT_TRUE(button->doDebug);
  EXPECT_FLOAT_EQ(button->verticalShift, -0.02f);
}

}  // namespace
}  // namespace peck
