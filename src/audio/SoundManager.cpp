/*
 * Plays and stops the numbered sounds of one owner. Play, Stop and StopChannel look their sound up
 * through Element, so an unknown number is logged and otherwise ignored. On creation the set
 * reports to the live pooler, if there is one.
 */
#include "audio/SoundManager.h"

#include <string>

#include "audio/SoundPooler.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/SceneObject.h"

namespace peck {

AudioElement* SoundManager::Element(int index) {
  // The sign test comes before the cast, which would turn a negative number into a huge index.
  // With three sounds, 0 to 2 pass.
  if (index >= 0 && index < static_cast<int>(audios.size())) return &audios[static_cast<std::size_t>(index)];
  Debug::LogError("SOUND: " + sceneObject().Name() + " has no sound " + std::to_string(index) + " (its set has " +
                  std::to_string(audios.size()) + ")");
  return nullptr;
}

void SoundManager::OnCreate() {
  if (SoundPooler* pooler = SoundPooler::Instance()) pooler->PrepareFor(*this);
}

void SoundManager::Play(int index, float val) {
  AudioElement* element = Element(index);
  if (!element) return;
  // Stopping must come before playing: StopChannel also stops this sound itself, so the other
  // order would cut off what was just started.
  if (element->usePooler && element->overrideChannel) StopChannel(index);
  element->Play(val);
}

void SoundManager::PlaySimple(int index) { Play(index, 0); }

void SoundManager::Stop(int index) {
  if (AudioElement* element = Element(index)) element->Stop();
}

void SoundManager::StopChannel(int index) {
  AudioElement* element = Element(index);
  if (!element) return;
  const int channel = element->channel;
  for (AudioElement& other : audios)
    if (other.channel == channel) other.Stop();
}

PECK_COMPONENT(SoundManager) {
  type.Field("audios", &SoundManager::audios)
      .Operation("PlaySimple", &SoundManager::PlaySimple)
      .Operation("Stop", &SoundManager::Stop)
      .Operation("StopChannel", &SoundManager::StopChannel);
}

}  // namespace peck
