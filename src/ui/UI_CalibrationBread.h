#pragma once
// The floating slice of bread on the first title visit: three pecks calibrate the player's peck.

#include <cstdint>
#include <vector>

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Object.h"
#include "platform/assets/Mesh.h"
#include "platform/assets/ValueCurve.h"

namespace peck {

class ClipPlayer;
class Collider;
class MeshFilter;
class RayHit;
class Rigidbody;

/// Pops in when switched on and counts pecks down from `hp`: each peck but the last sparkles, shows a
/// smaller slice and pushes the bread; the last one frees it (it falls), tells the title manager the player
/// is calibrated, raises `Free` and `Hints`, and lets it go: the peck sign and then the bread shrink away.
/// `TimedHints` is raised when the bread is still not freed `timedHintsDelay` seconds after switching on.
class UI_CalibrationBread : public Component {
 public:
  Ref<ClipPlayer> sparkle;              ///< sparkle effect; its default clip's length is the release pause
  std::vector<const Mesh*> breadLevels;  ///< the slice for each number of pecks left: index hp - 1
  Ref<MeshFilter> rend;                 ///< shows the slice
  Ref<Rigidbody> rigid;                 ///< the bread's body, kinematic until freed
  Ref<Collider> coll;                   ///< the peck target
  Ref<RayHit> rayHit;                   ///< this object's hit record, read for the push
  ValueCurve fade;                      ///< pop curve; its length is the bread's shrink
  Ref<SceneObject> peck;                ///< the sign that asks for a peck
  std::int32_t hp = 3;                  ///< pecks left
  Hook Free;                            ///< the bread is freed (also raised by the title on later visits)
  Hook Hints;                           ///< the bread is freed (a second hook)
  Hook TimedHints;                      ///< the hint time passed without the bread freed
  Hook SetEnable;                       ///< the bread was switched on
  bool freed = false;                   ///< pecked to the end
  float timedHintsDelay = 4;            ///< seconds before TimedHints

  /// One peck on the bread (wired to its Hit hook).
  void CallHit();

  void OnCreate() override;
  void OnActivate() override;

 private:
  Task HintTimer();
  Task Release();
  WaitSeconds hintWait_, sparkleWait_, fadeWait_;
};

}  // namespace peck
