// Sound sets and the pooler as scene data: the pooler template, an owner's set written by field names,
// and bad data refused with its place named.
#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "audio/SoundPoolElement.h"
#include "audio/SoundPooler.h"
#include "platform/World.h"
#include "platform/assets/Assets.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/SceneLoader.h"
#include "player/PlayerManager.h"

namespace peck {
namespace {

// The mixer is read from the game's content folder, while the two clips are registered in code
// under the names the scene text uses. A failed mixer load ends SetUp with the loader's message.
class SoundSceneData : public ::testing::Test {
 protected:
  void SetUp() override {
    AssetLibrary& assets = AssetLibrary::Get();
    std::string error;
    ASSERT_TRUE(assets.LoadFiles({std::string(PECK_CONTENT_DIR) + "/assets/mixer.yaml"}, error)) << error;
    assets.Add<AudioClip>("peck", AudioClip("peck", 1));
    assets.Add<AudioClip>("coo", AudioClip("coo", 1));
  }
  World world;
  // The loader is built on the world, so the world has to be declared before it.
  SceneLoader loader{world, PECK_CONTENT_DIR};
};

// The id lets the pigeon's own set refer to it: in sources it resolves to the AudioSource on that
// object, in position to the object itself. The player has no transform entry, and the distance to
// the pigeon is 4.
constexpr const char* kScene = R"(
objects:
  - name: Player
    components: {PlayerManager: {}, AudioListener: {}}
  - template: SoundPooler
  - name: Pigeon
    id: pigeon
    transform: {position: [0, 0, 4]}
    components:
      AudioSource: {}
      SoundManager:
        audios:
          - {name: coo, sources: [pigeon], poly: true, clips: [coo, peck], randomizeClip: true,
             loop: true, volume: 0.8, volumeRange: 0.2, randomizeVolume: true, pitch: 1.1, pitchRange: 0.3,
             randomizePitch: true, valueMin: 0, valueMax: 5, pitchByValue: true, volumeByValue: true}
          - {name: hit, usePooler: true, poolerId: 2, follow: true, size: 2, position: pigeon,
             overrideChannel: true, channel: 3, clips: [peck]}
)";

TEST_F(SoundSceneData, ThePoolerTemplateAndASetWrittenByFieldNamesLoadAndPlay) {
  SceneLoadResult result = loader.LoadText(kScene, "sounds.yaml");
  ASSERT_TRUE(result) << result.error;
  world.Frame(1.0f / 72);

  SoundPooler* pooler = SoundPooler::Instance();
  ASSERT_NE(pooler, nullptr);
  // These numbers come from the SoundPooler template in the content folder, not from the text
  // above; a change there has to be repeated here.
  EXPECT_FLOAT_EQ(pooler->maxDistanceMultiplicator, 10);
  ASSERT_EQ(pooler->emitters.size(), 3u);
  EXPECT_EQ(pooler->emitters[0].sources.size(), 8u);
  EXPECT_EQ(pooler->emitters[1].group->name, "Voices");
  EXPECT_EQ(pooler->emitters[2].priority, 160);
  // The priority must reach the emitters that were made, not just the type's settings.
  EXPECT_EQ(pooler->emitters[2].sources[0].audio->priority, 160);

  SceneObject* pigeon = world.Find("Pigeon");
  SoundManager* set = pigeon->GetComponent<SoundManager>();
  ASSERT_EQ(set->audios.size(), 2u);
  const AudioElement& coo = set->audios[0];
  EXPECT_EQ(coo.sources.size(), 1u);
  EXPECT_EQ(coo.clips.size(), 2u);
  EXPECT_TRUE(coo.poly && coo.randomizeClip && coo.loop && coo.randomizeVolume && coo.randomizePitch);
  EXPECT_TRUE(coo.pitchByValue && coo.volumeByValue);
  EXPECT_FLOAT_EQ(coo.valueMax, 5);
  const AudioElement& hit = set->audios[1];
  EXPECT_EQ(hit.position.Get(), pigeon);
  EXPECT_TRUE(hit.usePooler && hit.follow && hit.overrideChannel);
  EXPECT_EQ(hit.poolerId, 2);
  EXPECT_EQ(hit.channel, 3);
  EXPECT_FLOAT_EQ(hit.size, 2);

  // Value 5 is the top of the range 0 to 5, so half of pitchRange is added: 1.1 + 0.3 / 2 = 1.25.
  // The exact result also shows that the value decides the pitch, although randomizePitch is on
  // too.
  set->Play(0, 5);
  EXPECT_EQ(set->audios[0].sourceOut.Get(), pigeon->GetComponent<AudioSource>());
  EXPECT_FLOAT_EQ(set->audios[0].pitchOut, 1.25f);
  set->Play(1, 0);  // 4 m away, cut-off 10 x 2
  AudioSource* emitter = set->audios[1].sourceOut.Get();
  ASSERT_NE(emitter, nullptr);
  // With the whole type free, the last emitter in the list is taken.
  EXPECT_EQ(emitter, pooler->emitters[2].sources.back().audio.Get());
  EXPECT_TRUE(emitter->sceneObject().GetComponent<SoundPoolElement>()->running);
}

TEST_F(SoundSceneData, AMisspelledElementFieldIsRefusedWithItsPlace) {
  SceneLoadResult result = loader.LoadText(R"(
objects:
  - name: Owner
    components:
      SoundManager:
        audios:
          - {name: a, volume: 1}
          - {name: b, randomisePitch: true}
)",
                                           "bad.yaml");
  ASSERT_FALSE(result);
  EXPECT_NE(result.error.find("bad.yaml:8"), std::string::npos) << result.error;
  // The data spells the field with an s, so the spelling with z can come only from the message,
  // which names the field that exists.
  EXPECT_NE(result.error.find("randomizePitch"), std::string::npos) << result.error;
  // The first element and the object itself are valid, yet a refused load must leave no half-built
  // owner in the world.
  EXPECT_EQ(world.Find("Owner"), nullptr);
}

}  // namespace
}  // namespace peck
