#pragma once
// The stereo/mono button: a peck switches the headset between stereo and one image for both eyes.

#include <vector>

#include "platform/Component.h"
#include "platform/Object.h"
#include "platform/Routine.h"

namespace peck {

class AudioSource;
class Mesh;
class MeshFilter;

/// A peckable settings button. On creation it applies the stored choice ("mono" in the preference store,
/// 1 = monoscopic, absent = stereo); each `CallHit` flips it, shows the matching label, switches the
/// headset, stores the choice, dips the button for `buttonHold` seconds and clicks.
class SetStereoMono : public Component {
 public:
  bool doDebug = false;             ///< not read
  float verticalShift = 0;          ///< how far the button dips when pecked (local y)
  Ref<AudioSource> sound;           ///< the click
  std::vector<const Mesh*> text;    ///< labels: 0 shown while monoscopic, 1 while stereo
  Ref<MeshFilter> textMesh;         ///< shows the label
  bool mono = false;                ///< monoscopic rendering is on
  float buttonHold = 0.4f;          ///< seconds (scaled) the button stays dipped
  WaitSeconds hold;                 ///< the wait of `buttonHold`, made on creation

  /// Flips between stereo and monoscopic.
  void CallHit();

  void OnCreate() override;

 private:
  void Apply();
  Task Press();
};

}  // namespace peck
