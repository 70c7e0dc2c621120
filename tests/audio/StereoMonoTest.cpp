// The stereo/mono button and the animation sound events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/AnimationEvents.h"
#include "audio/SetStereoMono.h"
#include "audio/SoundManager.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/animation/ClipPlayer.h"
#include "platform/assets/Mesh.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/devices/Headset.h"
#include "platform/rendering/MeshFilter.h"
#include "platform/scene/Preferences.h"

namespace peck {
namespace {

namespace fs = std::filesystem;
// A 64th of a second is exact in binary, so 16 frames add up to exactly 0.25 s and the event times
// below are met without rounding.
constexpr float kDt = 1.0f / 64;

// A button under a panel, with its click and its label, and a preference store in a folder of its own.
// `Run` starts a new world on the same store file, as the next start of the game would.
struct StereoMonoTest : ::testing::Test {
  fs::path folder;
  std::unique_ptr<World> world;
  AudioClip click{"click", 0.05f, 2000};
  Mesh monoLabel, stereoLabel;
  SetStereoMono* button = nullptr;
  MeshFilter* label = nullptr;
  AudioSource* sound = nullptr;
  std::vector<std::string> logs;

  // mkdtemp writes the real name over the X characters, so it needs a string that can be changed,
  // and folder is set only afterwards. A new folder for each test is what makes the first Run a
  // fresh install.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "peck-mono-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    Debug::SetCapture([this](long, LogLevel, std::string_view m) { logs.emplace_back(m); });
  }
  // The world goes before its folder, because its preference store is opened on a file in there.
  // The capture is dropped after the world, so lines written while it closes still have a place to
  // go, and before the fixture that the lambda points to is gone.
  void TearDown() override {
    button = nullptr;
    world.reset();
    Debug::SetCapture({});
    fs::remove_all(folder);
  }
  // The old world must be gone before the new one is made, and the store has to be open before the
  // button exists, since the button reads its setting from it. Clearing the log leaves only the
  // lines of this start.
  void Run() {
    button = nullptr;
    world.reset();
    world = std::make_unique<World>();
    world->Service<Preferences>().Open(folder / "preferences");
    logs.clear();
    // The button's fields are filled in before construction ends. Its label and log line are
    // already right when Run returns, without a frame, so it needs those fields at that moment.
    world->BeginConstruction();
    SceneObject* panel = SceneObject::Create("Settings");
    SceneObject* o = SceneObject::Create("StereoMono", panel);
    sound = o->AddComponent<AudioSource>();
    sound->clip = &click;
    sound->playOnAwake = false;
    label = SceneObject::Create("Label", o)->AddComponent<MeshFilter>();
    button = o->AddComponent<SetStereoMono>();
    button->verticalShift = -0.05f;
    button->sound = sound;
    button->text = {&monoLabel, &stereoLabel};
    button->textMesh = label;
    world->EndConstruction();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Frame(kDt);
  }
};

TEST_F(StereoMonoTest, AFreshInstallStartsInStereoAndEachPeckFlipsStoresAndPresses) {
  Run();
  EXPECT_FALSE(button->mono);
  EXPECT_FALSE(Headset::Monoscopic());
  EXPECT_EQ(label->mesh, &stereoLabel);
  EXPECT_EQ(logs, (std::vector<std::string>{"SET TO STEREO"}));
  EXPECT_FALSE(Preferences::Store().HasKey("mono")) << "reading writes nothing";

  button->CallHit();
  EXPECT_TRUE(button->mono);
  EXPECT_TRUE(Headset::Monoscopic());
  EXPECT_EQ(label->mesh, &monoLabel);
  EXPECT_EQ(logs.back(), "SET TO MONO");
  EXPECT_EQ(Preferences::Store().GetInt("mono", -1), 1);
  EXPECT_TRUE(sound->IsPlaying()) << "the click";
  EXPECT_EQ(button->transform().LocalPosition(), Vector3(0, -0.05f, 0)) << "dipped";
  // 25 frames are 0.390625 s, just short of 0.4 s; the 26th reaches 0.40625 s and lets the button
  // rise.
  Frames(25);
  EXPECT_EQ(button->transform().LocalPosition(), Vector3(0, -0.05f, 0)) << "held for 0.4 s";
  Frames(1);
  EXPECT_EQ(button->transform().LocalPosition(), Vector3(0, 0, 0));

  // Save puts the choice into the file before Run closes this world and opens the same file again.
  ASSERT_TRUE(Preferences::Store().Save());
  Run();  // the next start keeps the choice
  EXPECT_TRUE(button->mono);
  EXPECT_TRUE(Headset::Monoscopic());
  EXPECT_EQ(label->mesh, &monoLabel);
  EXPECT_EQ(logs, (std::vector<std::string>{"SET TO MONO"}));

  button->CallHit();
  EXPECT_FALSE(Headset::Monoscopic());
  // The default of -1 tells a stored 0 apart from a missing key, so stereo is really written and
  // not just assumed.
  EXPECT_EQ(Preferences::Store().GetInt("mono", -1), 0);
  EXPECT_EQ(logs.back(), "SET TO STEREO");
}

// Clip events call the operations by name; each plays its sound number of the set.
TEST(AnimationEventsTest, ClipEventsPlayTheFootstepScratchAndYawnNumbers) {
  // The numbers 1, 3 and 5 leave sources 0, 2 and 4 silent, so a sound played under a neighbouring
  // number would show.
  World world;
  AudioClip tone{"tone", 2, 440};  // longer than the walk: every sound still plays at its end
  AnimationClip walk{"walk", 1};
  walk.events = {{0.25f, "FootStep"}, {0.5f, "Scritch"}, {0.75f, "Yawn"}};
  SceneObject* pigeon = SceneObject::Create("Pigeon");
  std::vector<AudioSource*> sources;
  SoundManager* set = pigeon->AddComponent<SoundManager>();
  set->audios.resize(6);
  for (int i = 0; i < 6; ++i) {
    AudioSource* s = SceneObject::Create("Source", pigeon)->AddComponent<AudioSource>();
    // Without this a source could sound from the start and hide whether its event fired.
    s->playOnAwake = false;
    sources.push_back(s);
    set->audios[static_cast<std::size_t>(i)].sources = {s};
    set->audios[static_cast<std::size_t>(i)].clips = {&tone};
  }
  AnimationEvents* events = pigeon->AddComponent<AnimationEvents>();
  events->output = set;
  events->footstepId = 1;
  events->scritchId = 3;
  events->yawningId = 5;
  ClipPlayer* player = pigeon->AddComponent<ClipPlayer>();
  player->playAutomatically = false;
  world.Frame(kDt);
  player->Play(&walk);
  // Digit i stands for source i, so one comparison checks both the sounds that should play and the
  // ones that should not.
  auto playing = [&] {
    std::string s;
    for (AudioSource* a : sources) s += a->IsPlaying() ? '1' : '0';
    return s;
  };
  const std::string expected[] = {"010000", "010100", "010101"};
  for (const std::string& e : expected) {
    // Each round adds 16 frames, or 0.25 s, and ends right on the next event's time, where the
    // event must already have fired. The digits add up because no earlier sound has ended.
    for (int i = 0; i < 16; ++i) world.Frame(kDt);
    EXPECT_EQ(playing(), e);
  }
}

}  // namespace
}  // namespace peck
