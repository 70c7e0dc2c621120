// The OpenAL Soft backend rendered on a loopback device: where the game puts a sound is where it is heard.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/viewer/OpenAlAudio.h"
#include "platform/SceneObject.h"
#include "platform/Transform.h"
#include "platform/World.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"

namespace peck {
namespace {

struct Energy {
  double left = 0, right = 0;
};

// A 440 Hz tone played by a positional source at `sourceAt`, heard by a listener at the origin turned by
// `listenerYaw` degrees.
Energy Hear(Vector3 sourceAt, float listenerYaw, float spatialBlend = 1) {
  World world;
  std::string error;
  auto device = viewer::OpenAlDevice::OpenLoopback(48000, error);
  if (!device) {
    ADD_FAILURE() << error;
    return {};
  }
  viewer::OpenAlDevice& loopback = *device;
  world.Service<AudioService>().SetBackend(std::make_unique<viewer::OpenAlAudio>(std::move(device)));
  SceneObject* ears = world.CreateObject("Ears");
  ears->transform().SetRotation(Quaternion::Euler(0, listenerYaw, 0));
  ears->AddComponent<AudioListener>();
  AudioClip tone("tone", 1, 440);
  SceneObject* speaker = world.CreateObject("Speaker");
  speaker->transform().SetPosition(sourceAt);
  auto* source = speaker->AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->clip = &tone;
  source->spatialBlend = spatialBlend;
  source->Play();
  world.Frame(1.0f / 72);

  std::vector<float> samples(2 * 2048);
  loopback.Render(samples.data(), 2048);
  Energy e;
  for (std::size_t i = 0; i < samples.size(); i += 2) {
    e.left += samples[i] * samples[i];
    e.right += samples[i + 1] * samples[i + 1];
  }
  return e;
}

TEST(OpenAlAudioTest, ASoundIsLouderOnTheSideOfTheListenerItIsOn) {
  struct Case {
    const char* what;
    Vector3 at;
    float yaw;
    bool rightLouder;
  };
  const Case cases[] = {
      {"to the right", {2, 0, 0}, 0, true},
      {"to the left", {-2, 0, 0}, 0, false},
      // Turned round, the listener has the same sound on its other side: the head's rotation counts.
      {"to the right of a listener turned round", {2, 0, 0}, 180, false},
      {"ahead of a listener turned right", {0, 0, 2}, 90, false},
  };
  for (const Case& c : cases) {
    const Energy e = Hear(c.at, c.yaw);
    ASSERT_GT(e.left + e.right, 1.0) << c.what << ": nothing was heard";
    if (c.rightLouder)
      EXPECT_GT(e.right, 4 * e.left) << c.what;
    else
      EXPECT_GT(e.left, 4 * e.right) << c.what;
  }
}

TEST(OpenAlAudioTest, AFlatSoundIsEqualOnBothSidesWhereverItIs) {
  const Energy e = Hear({2, 0, 0}, 0, 0);
  ASSERT_GT(e.left, 1.0);
  EXPECT_NEAR(e.right / e.left, 1.0, 0.01);
}

}  // namespace
}  // namespace peck
