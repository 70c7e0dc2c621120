/*
 * Runs a button that toggles the headset between stereo and mono. `OnCreate` loads the stored
 * choice and `CallHit` flips it; both use `Apply` to bring label and headset in line with `mono`,
 * and `CallHit` then saves it and animates the press.
 */
#include "audio/SetStereoMono.h"

#include "flow/SaveManager.h"
#include "platform/Log.h"
#include "platform/Registry.h"
#include "platform/audio/AudioSource.h"
#include "platform/devices/Headset.h"
#include "platform/rendering/MeshFilter.h"

namespace peck {

namespace {
constexpr const char* kMonoKey = "mono";
}

void SetStereoMono::OnCreate() {
  // Built once, so changing `buttonHold` afterwards does not alter the dip.
  hold = WaitSeconds{buttonHold};
  // A stored value other than 1 counts as stereo.
  mono = SaveManager::loadInt(kMonoKey, 0) == 1;
  Apply();
}

void SetStereoMono::Apply() {
  const std::size_t label = mono ? 0 : 1;
  // A missing label leaves the old mesh in place, while the headset still switches.
  if (MeshFilter* holder = textMesh.Get(); holder && label < text.size()) holder->mesh = text[label];
  Headset::SetMonoscopic(mono);
  Debug::Log(mono ? "SET TO MONO" : "SET TO STEREO");
}

void SetStereoMono::CallHit() {
  mono = !mono;
  Apply();
  SaveManager::saveInt(kMonoKey, mono ? 1 : 0);
  StartRoutine(Press());
  if (AudioSource* click = sound.Get()) click->Play();
}

Task SetStereoMono::Press() {
  transform().SetLocalPosition({0, verticalShift, 0});
  co_await hold;
  // The button's rest position must be its parent's origin, since it returns there rather than to
  // a remembered place.
  transform().SetLocalPosition({0, 0, 0});
}

PECK_COMPONENT(SetStereoMono) {
  type.Field("doDebug", &SetStereoMono::doDebug)
      .Field("verticalShift", &SetStereoMono::verticalShift)
      .Field("sound", &SetStereoMono::sound)
      .Field("text", &SetStereoMono::text)
      .Field("textMesh", &SetStereoMono::textMesh)
      .Field("mono", &SetStereoMono::mono)
      .Field("buttonHold", &SetStereoMono::buttonHold)
      .Operation("CallHit", &SetStereoMono::CallHit);
}

}  // namespace peck
