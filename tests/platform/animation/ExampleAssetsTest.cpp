// The example media assets load and carry the names the game's components rely on.
#include <gtest/gtest.h>

#include "platform/World.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimationClip.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioMixer.h"
#include "platform/rendering/Material.h"
#include "platform/SceneObject.h"

namespace peck {
namespace {

// Loads the example asset file into the emptied shared library and checks by name for the
// controller's triggers and states, the mixer's parameters and the cursor's property. Between
// those checks it plays one yawn on a live Animator, so the clip reference and its length are
// tried too. The library is emptied again at the end.
TEST(MediaExampleAssets, LoadWithTheNamesTheGameUses) {
  World world;
  AssetLibrary& library = AssetLibrary::Get();
  library.Clear();
  std::string error;
  ASSERT_TRUE(library.LoadFiles({PECK_CONTENT_DIR "/assets/media-examples.yaml"}, error)) << error;

  const auto* pigeon = library.Find<AnimatorController>("ExamplePigeonBody");
  ASSERT_NE(pigeon, nullptr);
  for (const char* trigger : {"idle", "walk", "run", "sit", "yawn", "scritch", "engage", "attack", "miss", "grab",
                              "eat", "hit", "roll", "land", "stun"}) {
    const int p = pigeon->FindParameter(trigger);
    // A missing name gives a negative index, which the cast below would turn into a huge one, so
    // the test stops here.
    ASSERT_GE(p, 0) << trigger;
    EXPECT_EQ(pigeon->parameters[static_cast<std::size_t>(p)].type, AnimatorControllerParameterType::Trigger) << trigger;
  }
  EXPECT_GE(pigeon->FindState("Scritch"), 0);
  EXPECT_GE(pigeon->FindState("Yawning"), 0);

  // A sitting pigeon yawns once and sits again after the yawn clip's length.
  auto* anim = SceneObject::Create("pigeon")->AddComponent<Animator>();
  anim->controller = pigeon;
  anim->SetTrigger("sit");
  world.Frame(0.1f);
  anim->SetTrigger("yawn");
  world.Frame(0.1f);
  EXPECT_TRUE(anim->IsInState("Yawning"));
  // Fifteen frames of 0.1 s, enough for the yawn to end and exit to Sit.
  world.RunFor(1.5, 10);
  EXPECT_TRUE(anim->IsInState("Sit"));

  const auto* mixer = library.Find<AudioMixer>("ExampleGameMixer");
  ASSERT_NE(mixer, nullptr);
  float v = 1;
  EXPECT_TRUE(mixer->GetFloat("_musicVolume", v));
  EXPECT_TRUE(mixer->GetFloat("_masterPitch", v));
  EXPECT_TRUE(library.Find<Material>("ExampleCursor")->HasProperty("_highlightcolor"));
  library.Clear();
}

}  // namespace
}  // namespace peck
