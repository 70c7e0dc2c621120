#pragma once
// The hit record on every object that can be pecked or struck, with its hit and focus hooks.

#include "platform/Component.h"
#include "platform/Hook.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/physics/RaycastHit.h"

namespace peck {

/// Holds the last hit delivered to its object. A deliverer fills it with SetRayHit and then invokes
/// `Hit`; the reacting component, wired to `Hit` by scene data, reads the record back. `InFocus` and
/// `OutFocus` are invoked by the aim ray when the object gains and loses the aim focus.
class RayHit : public Component {
 public:
  Ref<SceneObject> caller;   ///< who delivered the hit (empty: no deliverer)
  Vector3 callerPosition{};  ///< world position of `caller` at delivery; kept when `caller` is empty
  RaycastHit rayInfo;        ///< where and how the hit landed
  float rayStrenght = 0;     ///< strength of the hit (impulse size for the reacting body)
  Hook Hit;                  ///< invoked by the deliverer right after SetRayHit
  Hook InFocus;              ///< the object became the aim focus
  Hook OutFocus;             ///< the object stopped being the aim focus
  bool isAttack = false;     ///< an attack: readers scale knock-back and react as to an enemy
  bool isPick = false;       ///< the hit may pick up or eat the object
  bool force = false;        ///< acts even on a target that is currently invincible
  int damage = 0;            ///< hit points to remove

  /// Overwrites the record; `callerPosition` is taken only from a live caller.
  void SetRayHit(SceneObject* lcaller, const RaycastHit& lrayInfo, float lrayStrenght, bool lisAttack, bool lforce,
                 int ldamage, bool lisPick);
};

}  // namespace peck
