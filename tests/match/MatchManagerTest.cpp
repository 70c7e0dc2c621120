// The match: clock, points, time bonuses, the end against the target and the best score, death and
// respawn, the final level.
#include "match/MatchManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/SoundManager.h"
#include "common/GenericScripts.h"
#include "flow/SaveManager.h"
#include "flow/SceneSetup.h"
#include "match/LevelKnowledge.h"
#include "match/MatchUI.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/Time.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/rendering/LineRenderer.h"
#include "platform/rendering/ParticleEffect.h"
#include "platform/scene/Preferences.h"
#include "player/PlayerManager.h"
#include "ui/PlayerUI.h"
#include "ui/UI_FillBar.h"
#include "ui/UI_MeshNumbers.h"
#include "ui/UI_SuperExitMatch.h"

namespace peck {
namespace {

namespace fs = std::filesystem;
using Modes = PlayerManager::GameModes;

// Plays matches in a hand-built scene and checks clock, score, end and respawn at exact ticks and
// frames. MatchFixture::Build wires player, HUD, level and match screen, lets the test tune the
// match manager, and runs one frame so that the player is registered; a test starts or loads the
// match after that. Frames are stepped at a fixed 72 per second while the match clock counts ten
// ticks a second by default. Log messages are captured with their frame, which lets a test tell
// when and how often something happened.
constexpr float kFps = 72;
constexpr float kDt = 1.0f / kFps;

// A sound set of `count` numbered sounds, each on its own source on `owner`.
SoundManager* AddSoundSet(SceneObject* owner, const AudioClip* clip, int count) {
  auto* set = owner->AddComponent<SoundManager>();
  for (int i = 0; i < count; ++i) {
    // The sources are children of the owner, so those of the match screen are switched off and on
    // together with it.
    SceneObject* holder = SceneObject::Create("Sound" + std::to_string(i), owner);
    auto* source = holder->AddComponent<AudioSource>();
    // With automatic play off, a source found playing was started by the code under test.
    source->playOnAwake = false;
    AudioElement element;
    element.sources.push_back(source);
    element.clips.push_back(clip);
    set->audios.push_back(element);
  }
  return set;
}

bool Playing(const SoundManager* set, int index) {
  const AudioSource* out = set->audios.at(index).sourceOut.Get();
  // sourceOut can be empty for a sound that has not been started, which counts as not playing.
  return out && out->IsPlaying();
}

// The player's hub with its sounds and its HUD (timer, points counter with three colour steps, score bar,
// time-up, record and unlock signs, turning anchor, camera) on the shared scaling component, a spawn point,
// and a level with its match manager, level knowledge and match screen (off until the level is revealed).
// Preferences live in a temporary file. `logs` keeps every message with its frame.
struct MatchFixture : ::testing::Test {
  World world;
  AudioClip clip{"ding", 3.0f};
  fs::path folder;
  SceneObject* player = nullptr;
  PlayerManager* hub = nullptr;
  PlayerUI* ui = nullptr;
  UI_MeshNumbers* timer = nullptr;
  UI_FillBar* bar = nullptr;
  SceneObject* cam = nullptr;
  SceneObject* spawn = nullptr;
  MatchManager* match = nullptr;
  LevelKnowledge* know = nullptr;
  MatchUI* screen = nullptr;
  SoundManager* screenSound = nullptr;
  ParticleEffect* confetti = nullptr;
  std::vector<std::pair<long, std::string>> logs;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "peck-match-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    // Opened here and not in Build, so a test can store a best score before the match manager
    // reads it on creation.
    world.Service<Preferences>().Open(folder / "preferences");
    // The message is a view that may end with the call, so it is copied into a string.
    Debug::SetCapture([this](long frame, LogLevel, std::string_view m) { logs.emplace_back(frame, std::string(m)); });
  }
  void TearDown() override {
    // The capture holds a pointer to this fixture and has to be removed before the fixture is
    // destroyed.
    Debug::SetCapture({});
    fs::remove_all(folder);
  }

  // Builds the scene; `tune` sets the match manager's scene data before its creation.
  template <class Tune>
  void Build(Tune tune) {
    // Components added from here on are created at EndConstruction, so references can be wired in
    // any order and tune still comes in time.
    world.BeginConstruction();
    player = SceneObject::Create("Player");
    player->SetTag("player");
    hub = player->AddComponent<PlayerManager>();
    hub->sound = AddSoundSet(player, &clip, 4);
    SceneObject::Create("Scripts")->AddComponent<GenericScripts>();
    SceneObject* hud = SceneObject::Create("HUD", player);
    ui = hud->AddComponent<PlayerUI>();
    ui->counterCurve = ValueCurve::Linear(0, 0, 0.1f, 1);
    timer = SceneObject::Create("Timer", hud)->AddComponent<UI_MeshNumbers>();
    timer->bumpCurve = ValueCurve::Linear(0, 0.5f, 0.1f, 1);  // a bump starts at half size
    ui->timer = timer;
    ui->points = SceneObject::Create("Points", hud)->AddComponent<UI_MeshNumbers>();
    // The match start writes the target into step 1 and the best score into step 2, so both must
    // exist.
    ui->points->tresholds.resize(3);
    bar = SceneObject::Create("Bar", hud)->AddComponent<UI_FillBar>();
    bar->barBg = SceneObject::Create("Background", &bar->sceneObject())->AddComponent<LineRenderer>();
    // A background of length 1 makes the bar's end position equal to the filled fraction.
    bar->barBg->SetPositions({{0, 0, 0}, {1, 0, 0}});
    ui->bar = bar;
    ui->stop = SceneObject::Create("Stop", hud);
    ui->record = SceneObject::Create("Record", hud);
    ui->level = SceneObject::Create("Level", hud);
    ui->inGame = SceneObject::Create("InGame", hud);
    ui->uiRotator = SceneObject::Create("Rotator", hud);
    cam = SceneObject::Create("Camera", player);
    ui->cam = cam;
    hub->ui = ui;

    SceneObject* setup = SceneObject::Create("SceneSetup");
    spawn = SceneObject::Create("Spawn");
    // Away from the origin, where the player starts, so that a move to the spawn point can be
    // seen.
    spawn->transform().SetPosition({3, 0, -2});
    setup->AddComponent<SceneSetup>()->playerSpawn = spawn;

    SceneObject* level = SceneObject::Create("Match");
    know = level->AddComponent<LevelKnowledge>();
    match = level->AddComponent<MatchManager>();
    SceneObject* screenObject = SceneObject::Create("MatchScreen");
    // Switched off before the screen component is added, so its opening waits until the level is
    // loaded.
    screenObject->SetActive(false);
    screen = screenObject->AddComponent<MatchUI>();
    screenSound = AddSoundSet(screenObject, &clip, 4);
    screen->audioManager = screenSound;
    confetti = SceneObject::Create("Confetti", screenObject)->AddComponent<ParticleEffect>();
    confetti->playOnAwake = false;
    screen->confetti = confetti;
    match->know = know;
    match->matchUi = screen;
    // The best score is stored under this name, and the mark of a new best under the same name
    // with "new" appended.
    match->saveRegister = "Level01";
    match->matchTarget = 20;
    // Runs after the defaults above, so a test can override the target or the save name as well.
    tune(*match);
    world.EndConstruction();
    bar->Reset();  // the hidden bar takes its length when it pops in; no count-in runs here
    world.Frame(kDt);  // first frames: the player is locked and registered
  }
  void Build() {
    Build([](MatchManager&) {});
  }

  // Valid only after Build, whose last frame registers the player; at() throws before that.
  LevelKnowledge::Players& Record() { return know->players.at(0); }

  // Runs frames until the match clock reads `clock` (at most `limit` frames).
  void RunToClock(int clock, int limit = 100000) {
    // The limit keeps a stopped clock from hanging the test; the check below then reports it. A
    // clock already past the wanted tick fails too, so calls must use rising values.
    for (int i = 0; i < limit && match->clock < clock; ++i) world.Frame(kDt);
    ASSERT_EQ(match->clock, clock);
  }
  void RunSeconds(double seconds) { world.RunFor(seconds, kFps); }

  // Gives the first frame whose whole message is equal, or -1 when there is none; later repeats
  // are left to Count.
  long FrameOf(const std::string& message) const {
    for (const auto& [frame, text] : logs)
      if (text == message) return frame;
    return -1;
  }
  int Count(const std::string& message) const {
    int n = 0;
    for (const auto& entry : logs) n += entry.second == message;
    return n;
  }
};

TEST_F(MatchFixture, ClockTicksInRealTimeAndEndsOneTickAfterTheTimeRunsOut) {
  Build();
  ASSERT_EQ(know->players.size(), 1u);
  EXPECT_EQ(Record().time, 300);
  EXPECT_EQ(Record().timePerPoint, 300);

  match->StartArcade();
  const long start = Time::FrameCount();
  EXPECT_EQ(FrameOf("M A T C H = started"), start);
  EXPECT_EQ(hub->gameMode, Modes::Action);
  EXPECT_FLOAT_EQ(bar->maxIn, 20);
  EXPECT_FLOAT_EQ(ui->points->tresholds[1].tresh, 20) << "the target's colour step";
  // 2147483648 is 2 to the power of 31, the value the largest 32-bit int takes when converted to
  // float.
  EXPECT_FLOAT_EQ(ui->points->tresholds[2].tresh, 2147483648.0f) << "no best score yet: a step no score reaches";

  // A freeze (time scale 0) does not stop the clock.
  RunToClock(100);
  // Fifty ticks have to pass at scale 0. A clock on scaled time would stand at 100 until the frame
  // limit fails the test.
  Time::SetTimeScale(0);
  RunToClock(150);
  Time::SetTimeScale(1);

  // One tick before the time runs out: 300 - 299 = 1 tick, shown as 0.1 seconds, with the player
  // still in action.
  RunToClock(299);
  EXPECT_EQ(Record().time, 1);
  EXPECT_FLOAT_EQ(Record().decimalTime, 0.1f);
  EXPECT_TRUE(Record().active);
  EXPECT_EQ(timer->displayValue, 0.1f);
  EXPECT_FALSE(ui->stop->ActiveSelf());

  // Running out of time locks the player and shows the sign at once, but the match itself ends on
  // the following tick.
  RunToClock(300);
  EXPECT_EQ(Record().time, 0);
  EXPECT_FALSE(Record().active);
  EXPECT_EQ(hub->gameMode, Modes::Locked);
  EXPECT_TRUE(ui->stop->ActiveSelf()) << "the time-up sign pops in";
  EXPECT_EQ(FrameOf("M A T C H = ended"), -1);

  RunToClock(301);
  // Tick 301 is due 30.1 s after the start: the first frame at or after 2167.2 frames.
  EXPECT_EQ(FrameOf("M A T C H = ended"), start + 2168);
  EXPECT_FALSE(match->matchRunning);
  EXPECT_FLOAT_EQ(match->elapsedDecimal, 30.1f);
  RunSeconds(2);
  EXPECT_EQ(match->clock, 301) << "the clock stops with the match";
  EXPECT_EQ(Count("M A T C H = ended"), 1);
}

TEST_F(MatchFixture, TimeBonusMovesTheEndAndPointsCountOnlyWhileTheMatchRuns) {
  Build();
  // Before the start both calls must leave the record alone, otherwise points or time could be
  // gathered ahead of the match.
  match->AddScore(player, 4);
  match->AddTime(player, 1);
  EXPECT_EQ(Record().score, 0);
  EXPECT_EQ(Record().maxTime, 300);

  match->StartArcade();
  match->StartArcade();  // a running match is not started again
  EXPECT_EQ(Count("M A T C H = started"), 1);
  match->AddScore(player, 2);
  EXPECT_EQ(Record().score, 2);
  EXPECT_FLOAT_EQ(ui->points->displayValue, 2);
  EXPECT_FLOAT_EQ(bar->location[1].x, 0.1f) << "2 of 20 on a bar 1 long";

  RunToClock(250);
  // One time point is worth timePerPoint, here 300 ticks: 300 + 300 = 600, which moves the end
  // from tick 301 to tick 601.
  match->AddTime(player, 1);
  EXPECT_EQ(Record().maxTime, 600);
  EXPECT_EQ(timer->transform().LocalScale().x, 0.5f) << "the time bonus bumps the timer";
  RunToClock(251);
  // 600 - 251 = 349 ticks left, which is 34.9 seconds.
  EXPECT_NEAR(Record().decimalTime, 34.9f, 1e-4f);
  // Reaching this tick also proves that the match did not end at 301, since the clock would have
  // stopped there.
  RunToClock(601);
  EXPECT_NE(FrameOf("M A T C H = ended"), -1);
  match->AddScore(player, 5);
  EXPECT_EQ(Record().score, 2) << "no points after the end";
}

TEST_F(MatchFixture, LevelWithoutTimedMatchDoesNotStart) {
  Build([](MatchManager& m) { m.isTimeMode = false; });
  match->StartArcade();
  RunSeconds(1);
  EXPECT_FALSE(match->matchRunning);
  EXPECT_EQ(match->clock, 0);
  EXPECT_EQ(Count("M A T C H = started"), 0);
}

// One outcome of a match against a target of 20. A record needs a score above the stored best; an
// unlock needs a win while the stored best is still below the target, so a level is unlocked once.
struct EndCase {
  const char* name;
  // 0 stands for no earlier score: nothing is written to the store then.
  int storedBest;
  int score;
  bool win;
  bool record;
  bool unlock;
  int storedAfter;
};

struct EndFixture : MatchFixture, ::testing::WithParamInterface<EndCase> {};

TEST_P(EndFixture, EndComparesScoreWithTargetAndBestScore) {
  const EndCase& c = GetParam();
  if (c.storedBest > 0) SaveManager::saveInt("Level01", c.storedBest);
  Build([](MatchManager& m) {
    // One second is 10 ticks, so the match ends at tick 11.
    m.startTime = 1;
    m.tromboneDelay = 0.5f;
  });
  EXPECT_EQ(match->highscore, c.storedBest);
  match->CallLoaded();
  match->StartArcade();
  match->AddScore(player, c.score);
  RunToClock(11);
  EXPECT_EQ(confetti->IsPlaying(), c.win);
  EXPECT_EQ(Playing(screenSound, 2), c.win);
  EXPECT_FALSE(Playing(screenSound, 3)) << "the lose sound waits";
  EXPECT_TRUE(Playing(hub->sound.Get(), 3));
  // Steps past the half-second tromboneDelay, after which a loss must be heard and a win must
  // still be without the lose sound.
  RunSeconds(0.6);
  EXPECT_EQ(Playing(screenSound, 3), !c.win);
  EXPECT_EQ(Count("NEW RECORD"), c.record ? 1 : 0);
  EXPECT_EQ(Count("LEVEL UNLOCKED"), c.unlock ? 1 : 0);
  EXPECT_EQ(ui->record->ActiveSelf(), c.record);
  EXPECT_EQ(ui->level->ActiveSelf(), c.unlock);
  EXPECT_EQ(SaveManager::loadInt("Level01", 0), c.storedAfter);
  // The default of -1 tells a mark that was not written from one stored as 0.
  EXPECT_EQ(SaveManager::loadInt("Level01new", -1), c.record ? 1 : -1);
  EXPECT_EQ(match->highscore, c.storedBest) << "kept as read on creation";
}

// The cases lie on both sides of two comparisons. A score of 20 against a target of 20 wins, so
// the target is inclusive; the same 20 against a best of 20 is no record, so that comparison is
// strict. A loss can still set a new best, as 12 over 5 does.
INSTANTIATE_TEST_SUITE_P(Outcomes, EndFixture,
                         ::testing::Values(EndCase{"FirstWin", 0, 25, true, true, true, 25},
                                           EndCase{"SecondWin", 25, 30, true, true, false, 30},
                                           EndCase{"LossWithNewBest", 5, 12, false, true, false, 12},
                                           EndCase{"AtTargetEqualToBest", 20, 20, true, false, false, 20},
                                           EndCase{"BelowTargetAndBest", 30, 5, false, false, false, 30}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

struct LastLevelFixture : MatchFixture, ::testing::WithParamInterface<int> {};

TEST_P(LastLevelFixture, AWinSendsTheFinalExitToTheFinalScene) {
  const int score = GetParam();
  Build([](MatchManager& m) {
    m.startTime = 1;
    m.isLastLevel = true;
  });
  // Added after Build but before the match starts, so it is in place when the end of the match
  // picks its scene.
  auto* superExit = SceneObject::Create("SuperExit", &screen->sceneObject())->AddComponent<UI_SuperExitMatch>();
  screen->superExit = superExit;
  match->CallLoaded();
  match->StartArcade();
  match->AddScore(player, score);
  RunToClock(11);
  // 20 is the fixture's matchTarget: 25 points lead to the final scene, 5 points back to the
  // selection.
  EXPECT_EQ(superExit->scene, score >= 20 ? GameScenes::Level05 : GameScenes::LevelSelection);
}

INSTANTIATE_TEST_SUITE_P(WinAndLoss, LastLevelFixture, ::testing::Values(25, 5));

TEST_F(MatchFixture, ATickRateBelowOneIsReportedAndTheDefaultUsed) {
  // A rate of 0 gives no usable tick length, so creation has to replace it before the clock runs.
  Build([](MatchManager& m) { m.timeStep = 0; });
  EXPECT_EQ(match->timeStep, 10);
  bool reported = false;
  // Looks for a part of the message, so the rest of its wording may change freely.
  for (const auto& entry : logs) reported |= entry.second.find("timeStep 0") != std::string::npos;
  EXPECT_TRUE(reported);
  match->StartArcade();
  // The tenth tick is due at 1.0 seconds and the eleventh at 1.1, so this stops clearly between
  // the two.
  RunSeconds(1.01);
  EXPECT_EQ(match->clock, 10);
}

TEST_F(MatchFixture, DeathHoldsTheEndUntilTheRespawnAndLeavesThePlayerLocked) {
  Build();
  match->StartArcade();
  // Ten ticks before the time runs out, so that it runs out while the player is dead.
  RunToClock(290);
  match->CallDead();
  EXPECT_TRUE(match->playerDead);
  EXPECT_EQ(hub->gameMode, Modes::Locked);
  EXPECT_LT(Vector3::Distance(player->transform().Position(), {3, 0, -2}), 1e-5f);
  EXPECT_NE(FrameOf("P L A Y E R = Dead"), -1);

  // The clock goes on past 300 during death. The match no longer counts as running, yet its end is
  // held back.
  RunToClock(350);
  EXPECT_FALSE(match->matchRunning);
  EXPECT_EQ(FrameOf("M A T C H = ended"), -1) << "the end waits while the player is dead";
  // The time is already over, so the respawn clears playerDead without giving back the Action
  // mode. The held end follows on the next tick, 351.
  match->CallSpawn();
  EXPECT_FALSE(match->playerDead);
  EXPECT_EQ(hub->gameMode, Modes::Locked);
  RunToClock(351);
  EXPECT_NE(FrameOf("M A T C H = ended"), -1);
}

TEST_F(MatchFixture, RespawnDuringTheMatchReturnsToAction) {
  Build();
  match->StartArcade();
  RunToClock(20);
  match->CallDead();
  // The respawn comes long before tick 300, so there is still a match to return to.
  RunToClock(25);
  match->CallSpawn();
  EXPECT_EQ(hub->gameMode, Modes::Action);
  EXPECT_NE(FrameOf("P L A Y E R = Respawned"), -1);
}

TEST_F(MatchFixture, FinalLevelStartsByItselfWithoutAClock) {
  Build([](MatchManager& m) {
    m.isFinal = true;
    m.finalDelay = 1;
  });
  match->CallLoaded();
  EXPECT_FALSE(screen->sceneObject().ActiveSelf());
  EXPECT_TRUE(ui->inGame->ActiveSelf()) << "the in-match display shows without a count-in";
  EXPECT_EQ(hub->gameMode, Modes::Selection);
  // 0.9 and then 1.1 seconds after loading lie on either side of the one-second finalDelay.
  RunSeconds(0.9);
  EXPECT_FALSE(match->matchRunning);
  RunSeconds(0.2);
  EXPECT_TRUE(match->matchRunning);
  EXPECT_EQ(hub->gameMode, Modes::Action);
  EXPECT_EQ(Count("M A T C H = started"), 1);
  // Twice the usual 30 seconds: with no clock, nothing may run out and the match stays open.
  RunSeconds(60);
  EXPECT_EQ(match->clock, 0);
  EXPECT_TRUE(match->matchRunning);
  // Points still fill the score bar towards the level's target, without a division by an empty target.
  match->AddScore(player, 3);
  EXPECT_EQ(bar->maxIn, static_cast<float>(match->matchTarget));
  EXPECT_EQ(Count("REMAP IS DIVIDING BY 0"), 0);
}

TEST_F(MatchFixture, RegularLevelShowsTheMatchScreenOnLoad) {
  Build();
  // Loading shows the screen and lets the player choose, but the match waits for StartArcade,
  // unlike in the final level.
  match->CallLoaded();
  EXPECT_TRUE(screen->sceneObject().ActiveSelf());
  EXPECT_EQ(hub->gameMode, Modes::Selection);
  EXPECT_FALSE(match->matchRunning);
}

}  // namespace
}  // namespace peck
