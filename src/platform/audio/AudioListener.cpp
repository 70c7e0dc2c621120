/*
 * Keeps a listener in its world's AudioService list while it is active; the service takes the pose
 * it hands the backend from there.
 */
#include "platform/audio/AudioListener.h"

#include "platform/Registry.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/audio/AudioService.h"

namespace peck {

void AudioListener::OnActivate() { sceneObject().world().Service<AudioService>().listeners.Add(this); }

void AudioListener::OnDeactivate() {
  // Looks the service up without making one, as there is no list to leave if it does not exist.
  if (auto* service = sceneObject().world().FindService<AudioService>()) service->listeners.Remove(this);
}

PECK_COMPONENT(AudioListener) {}

}  // namespace peck
